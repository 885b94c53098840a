#pragma once

#include "core/VelmoranthProcessor.h"
#include "editor/EmbeddedWebArchive.h"
#include "store/CloudStore.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <functional>
#include <memory>
#include <optional>

// The plug-in's window: one web view that shows the embedded page, answers its thirty-six native
// functions, serves its local data and pushes the preview state to it.
// Threading: message thread only, like everything JUCE calls on an editor (the timer, the
// navigation guard, the resource provider and every native function).
class VelmoranthEditor final : public juce::AudioProcessorEditor,
                               private velmoranth::CloudStore::Listener,
                               private juce::Timer
{
public:
    explicit VelmoranthEditor (VelmoranthProcessor& p);
    ~VelmoranthEditor() override;

    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The root under which the web view reaches the resource provider on this platform.
    static juce::String resourceRoot();

    // Answers the page's requests under "__vm/": the user data, the UI state and cache entries.
    std::optional<juce::WebBrowserComponent::Resource> serveLocalData (const juce::String& path);

    // The web view; it lets the page navigate only below the resource root.
    // Threading: message thread (JUCE asks the navigation guard there).
    class Browser final : public juce::WebBrowserComponent
    {
    public:
        Browser (const juce::WebBrowserComponent::Options& options, juce::String allowedOrigin);
        ~Browser() override;

        bool pageAboutToLoad (const juce::String& newURL) override;

    private:
        juce::String allowedOrigin;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Browser)
    };

    // The one preview of this editor whose file is being fetched.
    struct PendingPreview
    {
        juce::String id;
        double position = 0.0; // fraction of the sound's length, 0 to 1
    };

private:
    using Args = juce::Array<juce::var>;
    using Completion = juce::WebBrowserComponent::NativeFunctionCompletion;
    using Handler = void (VelmoranthEditor::*) (const Args&, Completion);

    // The callable registered for each native function: calls the handler on this editor with
    // the arguments as the page sent them. The options, and so the adaptors, live inside the web
    // view, which goes before the editor.
    struct nativeFunctionAdaptor
    {
        VelmoranthEditor* editor = nullptr;
        Handler handler = nullptr;

        void operator() (const Args& args, Completion completion) const;
    };

    void timerCallback() override;
    void previewReady (const juce::String& id, bool ok) override;
    void downloadChanged (const velmoranth::DownloadEvent& event) override;

    juce::WebBrowserComponent::Options createBrowserOptions();
    std::optional<juce::WebBrowserComponent::Resource> provideResource (const juce::String& path);

    void sendPreviewState (const PreviewState& state, bool loading);
    void sendDownloadState (const juce::String& id, const juce::String& status, double progress,
                            const juce::String& message);
    void sendPreviewError (const juce::String& id);

    // Account and preview (VelmoranthEditorNativesAccount.cpp).
    void getAccount (const Args&, Completion);
    void setToken (const Args&, Completion);
    void play (const Args&, Completion);
    void seek (const Args&, Completion);
    void stop (const Args&, Completion);
    void getVolume (const Args&, Completion);
    void setVolume (const Args&, Completion);
    void setWatermark (const Args&, Completion);
    void setPlayOptions (const Args&, Completion);
    void getHostInfo (const Args&, Completion);

    // Plays the stored copy of a sound, or asks the store for its preview when the page gave an
    // acceptable link; answers "playing", "loading", "missing" or "error".
    juce::String startPreviewOrFetch (const juce::String& id, double position, const juce::var& previewUrl);
    // Starts the stored copy at a fraction of its length; true when the player started.
    bool playStoredSound (const juce::String& id, double position);

    // Downloads and drags (VelmoranthEditorNativesDownloads.cpp).
    void download (const Args&, Completion);
    void getDownloads (const Args&, Completion);
    void startDrag (const Args&, Completion);
    void reveal (const Args&, Completion);
    void cancelDownloads (const Args&, Completion);
    void startDragMany (const Args&, Completion);
    void dragFile (const Args&, Completion);
    void revealFile (const Args&, Completion);
    // A file that exists below the current or the default library folder.
    bool isLibraryFile (const juce::File& file) const;

    // Library and links (VelmoranthEditorNativesLibrary.cpp).
    void revealLibrary (const Args&, Completion);
    void openUrl (const Args&, Completion);
    void getLibraryInfo (const Args&, Completion);
    void chooseLibraryFolder (const Args&, Completion);
    void resetLibraryFolder (const Args&, Completion);
    void clearPreviewCache (const Args&, Completion);
    juce::var libraryInfo() const;
    struct onLibraryFolderChosen;

    // Instruments (VelmoranthEditorNativesInstruments.cpp).
    void setKeyboardSound (const Args&, Completion);
    void setPad (const Args&, Completion);
    void setSamplerMode (const Args&, Completion);
    void getSamplerState (const Args&, Completion);
    void playNote (const Args&, Completion);
    void playMidi (const Args&, Completion);
    void stopMidi (const Args&, Completion);
    void getMidiState (const Args&, Completion);
    // The answer word for loading a stored sound into an instrument with load.
    juce::String loadInstrumentSound (const juce::String& id,
                                      const std::function<bool (std::unique_ptr<juce::InputStream>)>& load);

    // Renders (VelmoranthEditorNativesRenders.cpp).
    void renderSound (const Args&, Completion);

    // Local data (VelmoranthEditorNativesLocalData.cpp).
    void saveUserData (const Args&, Completion);
    void setUiState (const Args&, Completion);
    void cachePut (const Args&, Completion);

    VelmoranthProcessor& processorRef;
    EmbeddedWebArchive archive;
    std::optional<PendingPreview> pendingPreview;
    juce::String lastPreviewSignature;
    bool titleBarConfigured = false;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<Browser> browser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoranthEditor)
};
