#pragma once

#include "VXLibNG/VXTypes.h"
#include "VXLibNG/VXViewport.h"

#include <memory>
#include <string>

class VXAnimatedSprite;
class VXDrawManager;
class VXFile;
class VXFont;

// The screen shown while a level loads: a picture gradually replaced by a second one as loading
// goes on, pixel by pixel in the order of a third, grey-level mask picture (brighter first),
// with the game's version in the top right corner. The three pictures come from the level's own
// pack, else from "Loading.pak". The level load shows it, adds to `done` and updates it after each
// step, and hides it at the end; each update handles one window message.
class TFLoadingScreen
{
public:
    // The one loading screen of the program.
    static TFLoadingScreen& Instance();

    TFLoadingScreen() = default;
    virtual ~TFLoadingScreen();
    TFLoadingScreen(const TFLoadingScreen&) = delete;
    TFLoadingScreen& operator=(const TFLoadingScreen&) = delete;

    // levelName: the level of the mission being loaded (its pack is "<levels>\<ambiance>\<level>.pak").
    bool Show(const std::string& levelName, u32 ambiance, float total);
    bool Update();
    bool Hide();

    // The pack to read; no pack at all is fatal. A level name that could leave its folder is not
    // used.
    static std::string GetPackPath(const std::string& levelName, u32 ambiance);
    // Mask values above the threshold show the full picture: 256 before any progress, 0 at the end.
    static u32 GetThreshold(float done, float total);
    void DrawProgress(u32 threshold);
    // Width x height bytes while shown, null otherwise.
    const u8* GetProgressMask() const { return m_progressMask.get(); }
    VXSurfaceId GetEmptyPicture() const { return m_emptyPicture; }
    VXSurfaceId GetFullPicture() const { return m_fullPicture; }

    // Written directly by the loaders before each Update.
    float done = 0.0f;
    u32 stage = 0;

private:
    VXSurfaceId LoadPicture(VXFile& file);
    void LoadMask(VXFile& file);

    float m_total = 0.0f;
    std::unique_ptr<VXFont> m_loadingFont;
    std::unique_ptr<VXFont> m_versionFont;
    std::unique_ptr<VXAnimatedSprite> m_drawable;
    VXDrawManager* m_drawManager = nullptr;
    u32 m_width = 0;
    u32 m_height = 0;
    VXSurfaceId m_emptyPicture = VXSURFACE_INVALID;
    VXSurfaceId m_fullPicture = VXSURFACE_INVALID;
    std::unique_ptr<u8[]> m_progressMask;
};
