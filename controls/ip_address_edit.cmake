#The IPv4 address control : four 0 - 255 fields in one box.
add_library(corvel_ip_address_edit STATIC ${CMAKE_CURRENT_LIST_DIR} /
            ip_address_edit.cpp ${CMAKE_CURRENT_LIST_DIR} / ip_address_edit.h)
    set_target_properties(corvel_ip_address_edit PROPERTIES AUTOMOC ON)
        target_include_directories(corvel_ip_address_edit PUBLIC ${PROJECT_SOURCE_DIR})
            target_link_libraries(corvel_ip_address_edit PUBLIC Qt6::Widgets)
                corvel_warnings(corvel_ip_address_edit)
