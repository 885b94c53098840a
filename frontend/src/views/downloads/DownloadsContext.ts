// The view's downloads controller, for the panel, the chosen bar and the plans dialog.
import { createContext, useContext, useSyncExternalStore } from "react";
import type { DownloadController } from "./downloadController";

export const DownloadsContext = createContext<DownloadController | null>(null);

const noSubscription = () => () => {};
const zero = () => 0;

export function useDownloads(): DownloadController | null {
  const downloads = useContext(DownloadsContext);
  // Re-renders when a job's counts change; the jobs themselves come with the user data.
  useSyncExternalStore(downloads?.subscribe ?? noSubscription, downloads?.version ?? zero, downloads?.version ?? zero);
  return downloads;
}
