#include "editor/EditorRules.h"
#include "editor/VelmoranthEditor.h"

VelmoranthEditor::Browser::Browser (const juce::WebBrowserComponent::Options& options, juce::String origin)
    : juce::WebBrowserComponent (options),
      allowedOrigin (std::move (origin))
{
}

VelmoranthEditor::Browser::~Browser() = default;

bool VelmoranthEditor::Browser::pageAboutToLoad (const juce::String& newURL)
{
    // Other sites never load in here; links leave through "openUrl".
    return EditorRules::isAllowedNavigation (newURL, allowedOrigin);
}
