// The program's three events, each payload sanitised before a view sees it.
import type { DownloadState, PreviewState } from "../types";
import { downloadState, previewState } from "./answers";
import { subscribe } from "./bridge";

export function onPreviewState(handler: (state: PreviewState) => void): () => void {
  return subscribe("previewState", (payload) => handler(previewState(payload)));
}

export function onDownloadState(handler: (state: DownloadState) => void): () => void {
  return subscribe("downloadState", (payload) => {
    const state = downloadState(payload);
    if (state !== null) handler(state);
  });
}

// The event says only that the preview could not be played.
export function onPreviewError(handler: () => void): () => void {
  return subscribe("previewError", () => handler());
}
