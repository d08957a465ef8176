# The window fixture watches what the X server draws (the DAMAGE extension).
find_package(X11 REQUIRED)
target_link_libraries(window_fixture INTERFACE X11::Xdamage)
