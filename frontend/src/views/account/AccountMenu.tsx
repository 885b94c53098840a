// The account's menu at the foot of the sidebar: the plan, the account's dialogs, the update check,
// the downloads folder and signing out.
import { useEffect, useRef, useState } from "react";
import * as native from "../../native/wrapper";
import { planLine } from "../../shell/planLine";
import type { DialogState } from "../dialogs/dialogTypes";
import { useServices, useViewState, type ViewServices } from "../ViewContext";
import { accountMenuEntries, folderNotOpenedText, unlimitedText, type MenuAction } from "./accountMenu";
import { checkForUpdates } from "./updateCheck";
import "./account.css";

const dialogs: Partial<Record<MenuAction, DialogState>> = {
  redeem: { kind: "codes", tab: "redeem" },
  invite: { kind: "codes", tab: "invite" },
  library: { kind: "library" },
  settings: { kind: "settings" },
  feedback: { kind: "feedback", target: null },
};

export function runMenuAction(action: MenuAction, services: ViewServices): void {
  const { store } = services;
  const dialog = dialogs[action];
  if (dialog !== undefined) return store.dispatch({ type: "dialog", dialog });
  switch (action) {
    case "upgrade":
      return services.actions.openPlans("");
    case "check-updates":
      void checkForUpdates({ store, refreshAccount: services.refreshAccount, appVersion: services.appVersion, openUrl: native.openUrl });
      return;
    case "show-folder":
      void native
        .revealLibrary()
        .catch(() => false)
        .then((opened) => {
          if (!opened) store.showToast(folderNotOpenedText);
        });
      return;
  }
}

export default function AccountMenu({ onClose }: { onClose(): void }) {
  const services = useServices();
  const { me } = useViewState();
  const [signingOut, setSigningOut] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const away = (event: Event) => {
      const target = event.target as Node | null;
      if (box.current !== null && target !== null && box.current.contains(target)) return;
      if (target instanceof Element && target.closest("[data-role=account-menu-button]") !== null) return;
      onClose();
    };
    const key = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.stopPropagation();
        onClose();
      } else if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        event.preventDefault();
        moveFocus(box.current, event.key === "ArrowDown" ? 1 : -1);
      }
    };
    document.addEventListener("pointerdown", away, true);
    document.addEventListener("keydown", key, true);
    window.addEventListener("blur", onClose);
    box.current?.querySelector<HTMLButtonElement>("button")?.focus();
    return () => {
      document.removeEventListener("pointerdown", away, true);
      document.removeEventListener("keydown", key, true);
      window.removeEventListener("blur", onClose);
    };
  }, [onClose]);
  const choose = (action: MenuAction) => {
    onClose();
    runMenuAction(action, services);
  };
  const signOut = () => {
    // The preview stops before the session ends, so nothing keeps playing for the signed-out account.
    services.actions.stop();
    setSigningOut(true);
    void services.signOut().finally(() => setSigningOut(false));
  };
  return (
    <div ref={box} className="account-menu" data-role="account-menu" role="menu" aria-label="Account">
      <div className="account-menu-head">
        <p className="account-menu-plan">{planLine(me.plan)}</p>
        {me.plan.active && <p className="account-menu-unlimited">{unlimitedText}</p>}
      </div>
      {accountMenuEntries(me.plan.active).map((entry) => (
        <button key={entry.action} type="button" role="menuitem" data-action={entry.action} onClick={() => choose(entry.action)}>
          {entry.label}
        </button>
      ))}
      <hr />
      <button type="button" role="menuitem" data-role="sign-out" disabled={signingOut} onClick={signOut}>
        Sign out
      </button>
    </div>
  );
}

function moveFocus(menu: HTMLElement | null, by: 1 | -1): void {
  if (menu === null) return;
  const items = [...menu.querySelectorAll<HTMLButtonElement>("button:not(:disabled)")];
  if (items.length === 0) return;
  const at = items.indexOf(document.activeElement as HTMLButtonElement);
  items[(at + by + items.length) % items.length]!.focus();
}
