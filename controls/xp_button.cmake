# The painted push button: its look as plain functions (no Qt, tested by value) and the Qt
# widget that paints what they say.
add_library(corvel_button_look STATIC
  ${CMAKE_CURRENT_LIST_DIR}/xp_button_look.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hover_tracker.cpp)
target_include_directories(corvel_button_look PUBLIC ${PROJECT_SOURCE_DIR})
corvel_warnings(corvel_button_look)

add_library(corvel_xp_button STATIC ${CMAKE_CURRENT_LIST_DIR}/xp_button.cpp)
set_target_properties(corvel_xp_button PROPERTIES AUTOMOC ON)
target_link_libraries(corvel_xp_button PUBLIC corvel_button_look Qt6::Widgets)
corvel_warnings(corvel_xp_button)
