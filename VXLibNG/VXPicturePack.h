#pragma once

#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXTypes.h"

#include <string>

class VXPicture16;

// A picture pack: picture records one after the other, with no header, count or padding. Slide
// shows, the start picture and the loading screens are stored this way.
class VXPicturePack
{
public:
    // Opens a pack for reading, looked for like every file to read.
    bool Open(const std::string& name);
    // Creates or overwrites a pack for writing.
    bool Create(const std::string& name);
    // False when a pack being written lost bytes that only closing could write (a full disk).
    [[nodiscard]] bool Close();

    // True while the position is below the end of the file.
    bool HasMore() const;
    // Reads the next picture; false when the record is not sound (the rest of the pack is then
    // out of step and is not read).
    bool ReadNext(VXPicture16& picture);
    bool Append(VXPicture16& picture);

private:
    VXFile m_file;
    bool m_broken = false;
};

// Shows the first picture of a file on the front surface (centred and cut when it is larger
// than the screen); with 'wait' then waits for a key. A file that cannot be read shows nothing.
void ShowLoadingScreen(const char* fileName, u8 wait);

// Shows the pictures of "Data\Interface\<packName>" in turn, each for 'secondsPerSlide' or until
// a key or the left mouse button ends it; Escape ends the show. A missing pack is reported and
// the show is skipped.
void PlaySlideShow(const std::string& packName, u16 secondsPerSlide);
