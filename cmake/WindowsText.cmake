# Makes a text file a Windows machine opens with a double click from one of the repository's
# texts: a .txt (Notepad's), with CR LF line ends and the UTF-8 byte order mark, by which every
# Notepad reads the text as UTF-8 and not in the machine's ANSI code page.
#   cmake -DIN=README.md -DOUT=README.txt -P WindowsText.cmake
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 mark)
file(WRITE "${OUT}.part" "${mark}${text}")
file(RENAME "${OUT}.part" "${OUT}")
