#include "core/EditRender.h"
#include "core/SoundLoader.h"
#include "core/WavWriter.h"
#include "editor/BridgeArguments.h"
#include "editor/VelmoranthEditor.h"
#include "store/SafeFileName.h"

// Edit render requests: an edited copy of a downloaded sound, written as a new WAV file in the
// library's "Edited" folder by the store's work pool, answered later on the message thread.

namespace
{
constexpr double renderLimitSeconds = 1800.0;
constexpr int maxEditNameLength = 60;

// The file name of a full path: the text after the platform's last separator.
juce::String fileNameOf (const juce::String& path)
{
    return path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false);
}

// The file name without its extension; a name whose only dot leads it is kept whole.
juce::String stemOf (const juce::String& path)
{
    const auto name = fileNameOf (path);
    const auto dot = name.lastIndexOfChar ('.');
    return dot > 0 ? name.substring (0, dot) : name;
}

juce::String editNameOf (const juce::Array<juce::var>& args)
{
    const auto given = args.size() > 2 && args.getReference (2).isString() ? args.getReference (2).toString() : juce::String ("edit");
    const auto name = given.substring (0, maxEditNameLength)
                          .retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 #+-.")
                          .trim();
    return name.isEmpty() ? juce::String ("edit") : name;
}

RenderOptions renderOptionsOf (const juce::var& object)
{
    RenderOptions options;
    options.start = numberProperty (object, "start", 0.0, 0.0, 3600.0);
    options.end = numberProperty (object, "end", 0.0, 0.0, 3600.0);
    options.reverse = boolProperty (object, "reverse");
    options.semitones = numberProperty (object, "semitones", 0.0, -24.0, 24.0);
    options.soundBpm = numberProperty (object, "soundBpm", 0.0, 0.0, 400.0);
    options.targetBpm = numberProperty (object, "targetBpm", 0.0, 0.0, 400.0);
    options.fadeIn = numberProperty (object, "fadeIn", 0.0, 0.0, 60.0);
    options.fadeOut = numberProperty (object, "fadeOut", 0.0, 0.0, 60.0);
    options.normalize = boolProperty (object, "normalize");
    return options;
}
} // namespace

void VelmoranthEditor::renderSound (const Args& args, Completion completion)
{
    const auto id = soundIdArgument (args, 0);

    if (id.isEmpty() || args.size() < 2 || ! args.getReference (1).isObject())
    {
        completion (makeObject ({ { "ok", false }, { "error", "bad_request" } }));
        return;
    }

    auto& store = processorRef.getCloudStore();
    const auto source = store.getDownloadedFile (id);

    // A cached preview never serves as the original.
    if (source == juce::File())
    {
        completion (makeObject ({ { "ok", false }, { "error", "download_first" } }));
        return;
    }

    // Copies only: the job shares nothing with the editor but the safe pointer, which it tests
    // only back on the message thread.
    auto runRenderJob = [editor = juce::Component::SafePointer<VelmoranthEditor> (this),
                         completion,
                         sourcePath = source.getFullPathName(),
                         options = renderOptionsOf (args.getReference (1)),
                         folder = store.getLibraryFolder().getChildFile ("Edited"),
                         baseName = stemOf (source.getFullPathName()) + " (" + editNameOf (args) + ")"]() mutable
    {
        // The processor's format manager belongs to the message thread.
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();

        auto file = std::make_unique<juce::FileInputStream> (juce::File (sourcePath));
        std::unique_ptr<juce::InputStream> stream;

        if (file->openedOk())
            stream = std::move (file);

        const auto sound = velmoranth::loadSound (formats, std::move (stream), renderLimitSeconds);
        juce::String error, path;

        if (sound == nullptr)
        {
            error = "Could not read the original file.";
        }
        else
        {
            const auto edited = renderEdit (*sound, options);
            // Chosen on the one work thread, so two renders never take the same name.
            // Numbered as JUCE numbers; a name from a sound that begins with "~" stays in the folder.
            const auto target = velmoranth::freeChildFile (folder, juce::File::createLegalFileName (baseName) + ".wav",
                                                           [] (const juce::File& f) { return f.exists(); });
            path = target.getFullPathName();

            if (edited.getNumSamples() == 0)
                error = juce::String::fromUTF8 ("Nothing left to save \xe2\x80\x94 check the start and end.");
            else if (! writeWavFile (target, edited, sound->sampleRate))
                error = "Could not save " + path;
        }

        auto deliverRenderResult = [editor, completion = std::move (completion), error, path]
        {
            // The editor is gone: the file stays, the page's call is never answered.
            if (editor == nullptr)
                return;

            if (error.isNotEmpty())
                completion (makeObject ({ { "ok", false }, { "error", error } }));
            else
                completion (makeObject ({ { "ok", true }, { "path", path }, { "name", fileNameOf (path) } }));
        };

        juce::MessageManager::callAsync (std::move (deliverRenderResult));
    };

    store.runInBackground (std::move (runRenderJob));
}
