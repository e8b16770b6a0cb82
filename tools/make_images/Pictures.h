#pragma once
// One drawer per family of pictures; each writes its files into the images folder and reports success.

#include "Canvas.h"

#include <filesystem>

bool drawTestPictures(const std::filesystem::path& images);    // fixtures the platform's tests load
bool drawControlPictures(const std::filesystem::path& images); // buttons, switches, stepper, spinner
bool drawChromePictures(const std::filesystem::path& images);  // title bar, icons, avatars
bool drawDeckPictures(const std::filesystem::path& images);    // card atlases and the joker
bool drawTablePictures(const std::filesystem::path& images);   // chips and table artwork
bool drawLobbyPictures(const std::filesystem::path& images);   // games list and set-up artwork
bool drawSidePictures(const std::filesystem::path& images);    // chat, leaderboards, help pages
bool drawLoginPictures(const std::filesystem::path& images);   // login, account and password screens
bool drawRulesPictures(const std::filesystem::path& images);   // rules list, viewer, editor and save screens
