/*
 * Handles the page's calls about the account, the preview player, its play options and the host's
 * transport. Playing and seeking share one route: a stored copy starts at once, otherwise the
 * wanted id and position are kept in pendingPreview while the store fetches the sound. Seeking
 * during that fetch changes the kept position, and stopping discards it. Each handler answers its
 * completion exactly once, also when it refuses its arguments.
 */
#include "editor/BridgeArguments.h"
#include "editor/PlatformLayer.h"
#include "editor/VelmoranthEditor.h"

// Account and preview playback: what the page needs to talk to the backend as this device, and
// the preview player driven from the page.

namespace
{
constexpr auto appVersion = "0.4.0";
} // namespace

void VelmoranthEditor::getAccount (const Args&, Completion completion)
{
    auto& store = processorRef.getCloudStore();
    completion (makeObject ({ { "deviceId", store.getDeviceId() },
                              { "deviceName", PlatformLayer::deviceName() },
                              { "token", store.getToken() },
                              { "appVersion", appVersion },
                              { "os", PlatformLayer::operatingSystemName() } }));
}

void VelmoranthEditor::setToken (const Args& args, Completion completion)
{
    if (args.isEmpty() || ! args.getReference (0).isString())
    {
        completion (false);
        return;
    }

    // The page gets the store's own result, so false can mean either a refused argument or a token
    // the store did not take. Text is passed on without any check of its content here.
    completion (processorRef.getCloudStore().setToken (args.getReference (0).toString()));
}

void VelmoranthEditor::play (const Args& args, Completion completion)
{
    const auto id = soundIdArgument (args, 0);

    if (id.isEmpty())
    {
        completion ("error");
        return;
    }

    // Play starts from the beginning. Without a second argument the link is a void value, which is
    // not a string, so a sound with no stored copy is then answered "missing".
    completion (startPreviewOrFetch (id, 0.0, args.size() > 1 ? args.getReference (1) : juce::var()));
    // Runs the timer's work now instead of at its next tick, after the answer has been given.
    timerCallback();
}

void VelmoranthEditor::seek (const Args& args, Completion completion)
{
    const auto id = soundIdArgument (args, 0);

    if (id.isEmpty() || args.size() < 2 || ! isNumber (args.getReference (1)))
    {
        completion ("error");
        return;
    }

    // The position is a fraction of the sound, not seconds: 1.7 becomes 1.0 and -0.2 becomes 0.0.
    const auto fraction = juce::jlimit (0.0, 1.0, static_cast<double> (args.getReference (1)));
    juce::String answer;

    // This case comes first because a sound still being fetched has nothing to seek in yet. Only
    // the kept position changes, so dragging the position about does not ask for the same preview
    // again.
    if (pendingPreview.has_value() && pendingPreview->id == id)
    {
        pendingPreview->position = fraction;
        answer = "loading";
    }
    else if (processorRef.seekPreview (id, fraction))
    {
        answer = "playing";
    }
    else
    {
        // The sound is neither pending nor seekable in the player, so it is started at the
        // fraction; the optional third argument is the link to fetch it from.
        answer = startPreviewOrFetch (id, fraction, args.size() > 2 ? args.getReference (2) : juce::var());
    }

    completion (answer);
    timerCallback();
}

void VelmoranthEditor::stop (const Args&, Completion completion)
{
    // Dropped before the player stops, so that a fetch which ends later does not start the sound
    // the user has just stopped.
    pendingPreview.reset();
    processorRef.stopPreview();
    completion (true);
    timerCallback();
}

void VelmoranthEditor::getVolume (const Args&, Completion completion)
{
    // Widened to double because a var has no constructor for float, and the conversion would be
    // ambiguous.
    completion (static_cast<double> (processorRef.getPreviewGain()));
}

void VelmoranthEditor::setVolume (const Args& args, Completion completion)
{
    if (args.isEmpty() || ! isNumber (args.getReference (0)))
    {
        completion (false);
        return;
    }

    // The processor turns a value that is not finite (a double beyond float's range becomes
    // infinite here) into 0, then clamps.
    processorRef.setPreviewGain (static_cast<float> (static_cast<double> (args.getReference (0))));
    completion (true);
}

void VelmoranthEditor::setWatermark (const Args& args, Completion completion)
{
    // Only a real boolean is accepted; the number 1 or the text "true" is refused and leaves the
    // setting alone.
    if (args.isEmpty() || ! args.getReference (0).isBool())
    {
        completion (false);
        return;
    }

    processorRef.setWatermarkEnabled (static_cast<bool> (args.getReference (0)));
    completion (true);
}

void VelmoranthEditor::setPlayOptions (const Args& args, Completion completion)
{
    if (args.isEmpty() || ! args.getReference (0).isObject())
    {
        completion (false);
        return;
    }

    const auto& object = args.getReference (0);
    // A fresh set is filled on each call, so nothing from an earlier call is merged in here; the
    // page has to send all the options it wants kept.
    PlayOptions options;
    options.soundBpm = numberProperty (object, "soundBpm", 0.0, 0.0, 400.0);
    options.targetBpm = numberProperty (object, "targetBpm", 0.0, 0.0, 400.0);
    options.semitones = numberProperty (object, "semitones", 0.0, -24.0, 24.0);
    options.loop = boolProperty (object, "loop");
    options.followHost = boolProperty (object, "followHost");
    processorRef.applyPlayOptions (options);
    completion (true);
}

void VelmoranthEditor::getHostInfo (const Args&, Completion completion)
{
    const auto transport = processorRef.getHostTransport();
    // One reading of the transport supplies the first three values, so they belong together. The
    // tempo is sent even when "valid" is false, so the page must look at that flag first.
    completion (makeObject ({ { "valid", transport.hasTempo },
                              { "playing", transport.isPlaying },
                              { "bpm", transport.bpm },
                              { "standalone", processorRef.wrapperType == juce::AudioProcessor::wrapperType_Standalone } }));
}

//==============================================================================
juce::String VelmoranthEditor::startPreviewOrFetch (const juce::String& id, double position, const juce::var& previewUrl)
{
    auto& store = processorRef.getCloudStore();

    // A stored copy wins over the link, which is then ignored. If that copy cannot be opened or
    // started the answer is "error", and no fetch is tried.
    if (store.hasPlayableCopy (id))
    {
        pendingPreview.reset();
        return playStoredSound (id, position) ? "playing" : "error";
    }

    if (previewUrl.isString() && velmoranth::CloudStore::isAllowedDownloadUrl (previewUrl.toString()))
    {
        processorRef.stopPreview();
        // Recorded before the request goes out, so the id and position are in place however soon
        // the fetch ends. There is one slot only: a newer request replaces the older one.
        pendingPreview = PendingPreview { id, position };
        store.requestPreview (id, previewUrl.toString());
        return "loading";
    }

    // The preview that plays goes on, and so does a fetch still pending.
    return "missing";
}

bool VelmoranthEditor::playStoredSound (const juce::String& id, double position)
{
    auto source = processorRef.getCloudStore().openSoundSource (id);

    if (source.stream == nullptr)
        return false;

    // Only a cached preview carries the audible mark; a downloaded sound is the user's own.
    const bool markAudibly = ! source.isDownloaded && processorRef.isWatermarkEnabled();

    if (! processorRef.startPreview (id, std::move (source.stream), markAudibly))
        return false;

    // startPreview takes no position, so the seek has to follow a successful start; position 0.0
    // needs none.
    if (position > 0.0)
        processorRef.seekPreview (id, position);

    return true;
}
