/*
 * Times each part of the start against the platform counter and, on the first picture swapped,
 * traces those parts, uploads the wall textures if that has not happened yet and starts the sound.
 * All state sits in one file-local StartUp record that BeginStartUp resets. EndStartUpPart adds
 * the time since the previous mark to one slot and moves the mark on. ReadyForPicture may upload
 * the textures earlier, when the picture shows play.
 */
#include "app/start_up.h"

#include "app/frame_clock.h"
#include "app/sound_spine.h"
#include "app/trace.h"
#include "game/game_flow.h"
#include "platform/platform.h"
#include "render/scene.h"

namespace {

struct StartUp {
    long long startedAt = 0;
    long long partStart = 0;
    // One slot per StartUpPart, indexed by the enumerator's value, in milliseconds.
    double parts[6] = {};
    bool firstPictureShown = false;
    bool texturesUploaded = false;
    bool soundToFile = false;
    char soundPath[SOURCE_PATH_SIZE] = "";
};
StartUp startUp;

void UploadTexturesOnce()
{
    if (startUp.texturesUploaded) return;
    startUp.texturesUploaded = true;
    // While the first picture is pending, the loop time so far goes to FRAME, so TEXTURES holds
    // only the upload itself.
    if (!startUp.firstPictureShown) EndStartUpPart(StartUpPart::FRAME);
    UploadSceneTextures();
    if (!startUp.firstPictureShown) EndStartUpPart(StartUpPart::TEXTURES);
}

}  // namespace

void BeginStartUp(const CommandLine& commandLine)
{
    startUp = StartUp{};
    startUp.startedAt = PlatformCounter();
    startUp.partStart = startUp.startedAt;
    // A path that cannot be made absolute leaves soundToFile false, and StartSound then gets a
    // null path.
    startUp.soundToFile = commandLine.audioOutFile &&
                          PlatformAbsolutePath(commandLine.audioOutFile, startUp.soundPath, sizeof startUp.soundPath);
}

void EndStartUpPart(StartUpPart part)
{
    const long long now = PlatformCounter();
    const long long frequency = PlatformCounterFrequency();
    // With no counter frequency nothing is added. For example, 30000 counts at 1000000 a second
    // add 30.0 ms.
    if (frequency > 0) startUp.parts[int(part)] += double(now - startUp.partStart) * 1000.0 / double(frequency);
    startUp.partStart = now;
}

bool FirstPictureShown()
{
    return startUp.firstPictureShown;
}

void ReadyForPicture(const Game& game)
{
    if (IsPlaying(game)) UploadTexturesOnce();
}

void NotePictureSwapped(const Options& options)
{
    // Only the first swap is timed and told; later swaps return here.
    if (startUp.firstPictureShown) return;
    startUp.firstPictureShown = true;
    EndStartUpPart(StartUpPart::FRAME);
    const double* part = startUp.parts;
    Trace("start_up files=%.1f list=%.1f window=%.1f font=%.1f textures=%.1f frame=%.1f", part[0], part[1], part[2],
          part[3], part[4], part[5]);
    TraceFirstFrame(CounterMs(PlatformCounter() - startUp.startedAt));
    // When the first picture was not of play, the textures load now, after the timing has been
    // told.
    UploadTexturesOnce();
    StartSound(options, startUp.soundToFile ? startUp.soundPath : nullptr);
}
