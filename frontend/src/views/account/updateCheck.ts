// "Check for updates": the account read again, then the newest version compared with the program's.
import type { ViewStore } from "../state/ViewStore";
import { messageOf } from "../../shell/failures";
import { updateChoice, updateNotOpenedText } from "./accountMenu";

export interface UpdateCheckDeps {
  store: ViewStore;
  // Resolves once the fresh record is in the view's state.
  refreshAccount(): Promise<void>;
  appVersion: string;
  openUrl(url: string, text: string): Promise<boolean>;
}

export async function checkForUpdates(deps: UpdateCheckDeps): Promise<void> {
  try {
    await deps.refreshAccount();
  } catch (error) {
    deps.store.showError(messageOf(error));
    return;
  }
  const { me } = deps.store.snapshot();
  const choice = updateChoice(me.app, deps.appVersion);
  if (choice.open === null) {
    deps.store.showToast(choice.text);
    return;
  }
  const opened = await deps.openUrl(choice.open, "").catch(() => false);
  deps.store.showToast(opened ? choice.text : updateNotOpenedText(me.app.latest, choice.open));
}
