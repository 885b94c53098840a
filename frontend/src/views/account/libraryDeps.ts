import * as native from "../../native/wrapper";
import type { LibraryDeps } from "./libraryController";

export function libraryDeps(syncAll: () => void): LibraryDeps {
  return {
    getLibraryInfo: native.getLibraryInfo,
    chooseLibraryFolder: native.chooseLibraryFolder,
    resetLibraryFolder: native.resetLibraryFolder,
    clearPreviewCache: native.clearPreviewCache,
    revealLibrary: native.revealLibrary,
    syncAll,
  };
}
