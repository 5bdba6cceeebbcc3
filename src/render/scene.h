// Fixed GL state of a new context and the 3D labyrinth around the player.
#pragma once

#include "game/game_state.h"

// A new context's fixed state; the font and the textures are the caller's.
void SetUpGlState();
// The wall, ceiling and floor pictures listed, mipmapped, into the current context.
void UploadSceneTextures();
void DrawFrame(const Game& game);
void DrawScene(const Player& player, const Labyrinth& labyrinth);
void DrawGhost(const Game& game);
void DrawMarkers(const Game& game);
