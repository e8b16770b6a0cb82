// make_images OUTDIR: draws every picture the app loads into OUTDIR.
#include "Pictures.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    // Exit code 2 means wrong usage; 1 means the folder or a picture failed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_images OUTDIR\n");
        return 2;
    }
    std::filesystem::path out = argv[1];
    std::error_code error;
    // A folder that already exists is no error, so the tool can run again over its own output.
    std::filesystem::create_directories(out, error);
    if (error) {
        std::fprintf(stderr, "make_images: cannot create %s: %s\n", out.c_str(), error.message().c_str());
        return 1;
    }
    TTF_Init();
    bool ok = drawTestPictures(out) && drawControlPictures(out) && drawChromePictures(out) && drawDeckPictures(out)
        && drawTablePictures(out) && drawLobbyPictures(out) && drawSidePictures(out) && drawLoginPictures(out) && drawRulesPictures(out);
    // Runs even after a failed drawer, because the result is kept in ok. Fonts have to be closed
    // before TTF_Quit shuts the font library down.
    closeCanvasFonts();
    TTF_Quit();
    SDL_Quit();
    return ok ? 0 : 1;
}
