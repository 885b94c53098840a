// "Check for updates": the account read again, then the newest version compared with the program's.
import type { AccountRecord } from "../../types";
import type { ViewStore } from "../state/ViewStore";
import { messageOf } from "../../shell/failures";
import { updateChoice, updateNotOpenedText } from "./accountMenu";

export interface UpdateCheckDeps {
  store: ViewStore;
  refreshAccount(): Promise<void>;
  appVersion: string;
  openUrl(url: string, text: string): Promise<boolean>;
}

// The refreshed record reaches the view's state after the shell has shown it, so the check waits
// for that record instead of reading the state the moment the request ends.
export function accountAfterRefresh(store: ViewStore, refresh: () => Promise<void>): Promise<AccountRecord> {
  return new Promise((resolve, reject) => {
    const stop = store.watch((action) => {
      if (action.type !== "me") return;
      stop();
      resolve(action.me);
    });
    refresh().catch((error: unknown) => {
      stop();
      reject(error);
    });
  });
}

export async function checkForUpdates(deps: UpdateCheckDeps): Promise<void> {
  let me: AccountRecord;
  try {
    me = await accountAfterRefresh(deps.store, deps.refreshAccount);
  } catch (error) {
    deps.store.showError(messageOf(error));
    return;
  }
  const choice = updateChoice(me.app, deps.appVersion);
  if (choice.open === null) {
    deps.store.showToast(choice.text);
    return;
  }
  const opened = await deps.openUrl(choice.open, "").catch(() => false);
  deps.store.showToast(opened ? choice.text : updateNotOpenedText(me.app.latest, choice.open));
}
