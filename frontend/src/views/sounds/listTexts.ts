// What an empty sound list says, by why it is empty.
export const noMatchText = "No sounds match these filters.";
export const emptyLikesText = "Sounds you like show up here. Click the ♡ on any sound.";
export const emptyRecentText = "Sounds you play show up here.";
export const emptyDownloadedText = "Sounds you download show up here — and work without internet.";
export const emptyCollectionText = "This collection is empty. Add sounds from the ⋮ menu.";
export const findingForYouText = "Finding sounds for you…";
export const emptyForYouText = "Download a few sounds and we'll suggest more like them.";

export const didYouMeanText = (suggestion: string, query: string) =>
  `Showing results for ${suggestion} — nothing matched “${query}”.`;
