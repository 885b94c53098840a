/*
 * Sets up the web view and answers what its page asks for. Each function name offered to the page
 * is tied to a member handler by an adaptor that keeps the editor and the member pointer; a call
 * from the page passes through it, has its arguments put through argumentsAsSent, and reaches the
 * handler with the completion that carries the answer back. Requests for resources take a separate
 * path and end either in the page's local data or in the archive. Both paths hold a plain pointer
 * to the editor, so the editor must outlive the web view built from these options.
 */
#include "editor/BridgeArguments.h"
#include "store/CloudStore.h"
#include "store/StoreFiles.h"
#include "editor/VelmoranthEditor.h"

// The web view's options: the profile folder, native integration, the resource provider and the
// thirty-six native functions in their order of registration.

void VelmoranthEditor::nativeFunctionAdaptor::operator() (const Args& args, Completion completion) const
{
    (editor->*handler) (argumentsAsSent (args), std::move (completion));
}

// The result has to be complete before the browser component is constructed, because the component
// takes its options in its constructor. The names given to withNativeFunction are what the page
// calls by, so a changed string still compiles but breaks the page's call.
juce::WebBrowserComponent::Options VelmoranthEditor::createBrowserOptions()
{
    // Named in the options even when it cannot be created; the web view opens all the same.
    const auto profileFolder = velmoranth::appDataFolder().getChildFile ("WebView2");

    // createDirectory also succeeds when the folder already exists, so only a real failure is
    // logged.
    if (const auto created = profileFolder.createDirectory(); created.failed())
        juce::Logger::writeToLog ("Velmoranth: cannot create " + profileFolder.getFullPathName() + ": "
                                  + created.getErrorMessage());

    using Options = juce::WebBrowserComponent::Options;

    const auto bind = [this] (Handler handler) -> juce::WebBrowserComponent::NativeFunction
    {
        // The adaptor is returned by value and holds copies of both pointers, so nothing refers to
        // this local lambda after the options are built. A page call to "seek" with an id and 0.5
        // runs this editor's seek with those two arguments.
        return nativeFunctionAdaptor { this, handler };
    };

    // Each call returns a changed copy of the options, so the chain must stay one expression or
    // have its result kept. On Windows the default backend is not WebView2, which the resource
    // provider needs there. Without the option to keep the page loaded, hiding the component would
    // unload the page and lose its running state.
    return Options {}
        .withBackend (Options::Backend::webview2)
        .withWinWebView2Options (Options::WinWebView2 {}
                                     .withUserDataFolder (profileFolder)
                                     .withStatusBarDisabled()
                                     .withBuiltInErrorPageDisabled())
        .withNativeIntegrationEnabled()
        .withKeepPageLoadedWhenBrowserIsHidden()
        .withResourceProvider ([this] (const juce::String& path) { return provideResource (path); })
        .withNativeFunction ("getAccount", bind (&VelmoranthEditor::getAccount))
        .withNativeFunction ("setToken", bind (&VelmoranthEditor::setToken))
        .withNativeFunction ("play", bind (&VelmoranthEditor::play))
        .withNativeFunction ("seek", bind (&VelmoranthEditor::seek))
        .withNativeFunction ("stop", bind (&VelmoranthEditor::stop))
        .withNativeFunction ("getVolume", bind (&VelmoranthEditor::getVolume))
        .withNativeFunction ("setVolume", bind (&VelmoranthEditor::setVolume))
        .withNativeFunction ("download", bind (&VelmoranthEditor::download))
        .withNativeFunction ("getDownloads", bind (&VelmoranthEditor::getDownloads))
        .withNativeFunction ("startDrag", bind (&VelmoranthEditor::startDrag))
        .withNativeFunction ("reveal", bind (&VelmoranthEditor::reveal))
        .withNativeFunction ("revealLibrary", bind (&VelmoranthEditor::revealLibrary))
        .withNativeFunction ("openUrl", bind (&VelmoranthEditor::openUrl))
        .withNativeFunction ("setWatermark", bind (&VelmoranthEditor::setWatermark))
        .withNativeFunction ("saveUserData", bind (&VelmoranthEditor::saveUserData))
        .withNativeFunction ("setPlayOptions", bind (&VelmoranthEditor::setPlayOptions))
        .withNativeFunction ("getHostInfo", bind (&VelmoranthEditor::getHostInfo))
        .withNativeFunction ("cancelDownloads", bind (&VelmoranthEditor::cancelDownloads))
        .withNativeFunction ("getLibraryInfo", bind (&VelmoranthEditor::getLibraryInfo))
        .withNativeFunction ("chooseLibraryFolder", bind (&VelmoranthEditor::chooseLibraryFolder))
        .withNativeFunction ("resetLibraryFolder", bind (&VelmoranthEditor::resetLibraryFolder))
        .withNativeFunction ("clearPreviewCache", bind (&VelmoranthEditor::clearPreviewCache))
        .withNativeFunction ("startDragMany", bind (&VelmoranthEditor::startDragMany))
        .withNativeFunction ("renderSound", bind (&VelmoranthEditor::renderSound))
        .withNativeFunction ("dragFile", bind (&VelmoranthEditor::dragFile))
        .withNativeFunction ("revealFile", bind (&VelmoranthEditor::revealFile))
        .withNativeFunction ("setKeyboardSound", bind (&VelmoranthEditor::setKeyboardSound))
        .withNativeFunction ("setPad", bind (&VelmoranthEditor::setPad))
        .withNativeFunction ("setSamplerMode", bind (&VelmoranthEditor::setSamplerMode))
        .withNativeFunction ("getSamplerState", bind (&VelmoranthEditor::getSamplerState))
        .withNativeFunction ("playNote", bind (&VelmoranthEditor::playNote))
        .withNativeFunction ("playMidi", bind (&VelmoranthEditor::playMidi))
        .withNativeFunction ("stopMidi", bind (&VelmoranthEditor::stopMidi))
        .withNativeFunction ("getMidiState", bind (&VelmoranthEditor::getMidiState))
        .withNativeFunction ("setUiState", bind (&VelmoranthEditor::setUiState))
        .withNativeFunction ("cachePut", bind (&VelmoranthEditor::cachePut));
}

std::optional<juce::WebBrowserComponent::Resource> VelmoranthEditor::provideResource (const juce::String& path)
{
    // Slashes are trimmed for this test only; the path is passed on as it came. "/__vm/ui-state"
    // and "__vm/ui-state" both count as local data, while "/index.html" goes to the archive. Local
    // data that is absent gives an empty result here, and the archive is not tried in its place.
    if (path.trimCharactersAtStart ("/").startsWith ("__vm/"))
        return serveLocalData (path);

    return archive.getResource (path);
}
