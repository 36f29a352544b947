# Copies a text file with Windows line ends (CR LF), for the installer.
#   cmake -DIN=<file> -DOUT=<file> -P cmake/WindowsLineEnds.cmake
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
