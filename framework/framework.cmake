# The Qt host of the window model: widgets from the dialog template, WindowServices, the window
# menu and the About box, and ConfigApp, which the program's main() runs.
add_library(corvel_framework STATIC
  ${CMAKE_CURRENT_LIST_DIR}/about_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/about_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/app_icon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_window.h
  ${CMAKE_CURRENT_LIST_DIR}/control_factory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_units.cpp
  ${CMAKE_CURRENT_LIST_DIR}/group_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/group_frame.h
  ${CMAKE_CURRENT_LIST_DIR}/song_font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_menu.h
  ${PROJECT_SOURCE_DIR}/res/corvel_config.qrc)
if(WIN32)
  target_sources(corvel_framework PRIVATE ${CMAKE_CURRENT_LIST_DIR}/system_menu_win.cpp)
endif()
set_target_properties(corvel_framework PROPERTIES AUTOMOC ON AUTORCC ON)
target_include_directories(corvel_framework PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(corvel_framework PUBLIC corvel_app_model corvel_ip_address_edit Qt6::Widgets)
if(TARGET corvel_xp_button)
  target_link_libraries(corvel_framework PUBLIC corvel_xp_button)
endif()
if(TARGET corvel_qt_serial)
  target_link_libraries(corvel_framework PUBLIC corvel_qt_serial)
endif()
corvel_warnings(corvel_framework)
