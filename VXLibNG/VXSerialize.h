#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>

class VXFile;

// Longest string a string field can hold: its count is a u16.
constexpr u32 kMaxSerializedStringLength = 0xFFFF;

// Writes the MD5 digest of the class name, or reads it and checks it against the name by the
// file's direction. A stream holding another class is fatal. False only when a write failed.
bool SerializeClassSignature(VXFile& file, const char* className);

// For readers of files that may be damaged: true when the file, from where it stands, holds the
// class's signature followed by at least fieldBytes more bytes. Reads nothing for the caller (the
// position is put back) and reports nothing, so a reader can refuse a record that would
// otherwise end the program.
bool PeekClassSignature(VXFile& file, const char* className, u32 fieldBytes);

// A u16 byte count and the characters; reading stops the text at a stored NUL byte.
// A failed transfer, or a text too long for its count, is reported and gives false.
bool SerializeString(VXFile& file, std::string& text);

// A u16 count of UTF-16 code units and the units, little-endian; reading stops at a zero unit.
bool SerializeWideString(VXFile& file, std::u16string& text);
// The same field for a wchar_t text: each character is stored as one 16-bit code unit.
bool SerializeWideString(VXFile& file, std::wstring& text);
