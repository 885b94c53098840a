import { useEffect, useSyncExternalStore } from "react";
import AuthForm from "./AuthForm";
import ReadyScreen from "./ReadyScreen";
import { OfflineScreen, OutsideScreen, StartingScreen, UpdateScreen } from "./Screens";
import type { ShellController } from "./ShellController";

interface AppProps {
  controller: ShellController | null;
  onMounted: () => void;
}

// Renders the shell's state; every decision lives in the controller. Without a controller the
// page runs outside the program.
export default function App({ controller, onMounted }: AppProps) {
  useEffect(() => {
    onMounted();
  }, [onMounted]);
  return controller === null ? <OutsideScreen /> : <Shell controller={controller} />;
}

function Shell({ controller }: { controller: ShellController }) {
  const { state, tokenHeld } = useSyncExternalStore(controller.subscribe, controller.snapshot, controller.snapshot);
  const retry = () => controller.start();
  switch (state.kind) {
    case "starting":
      return <StartingScreen />;
    case "signedOut":
      return (
        <main className="shell signed-out" data-shell="signedOut">
          <AuthForm notice={state.notice} submit={(mode, fields) => controller.submit(mode, fields)} />
        </main>
      );
    case "offline":
      return <OfflineScreen message={state.message} retry={retry} tokenHeld={tokenHeld} />;
    case "update":
      return <UpdateScreen message={state.message} retry={retry} />;
    case "ready":
      return (
        <ReadyScreen
          me={state.me}
          session={controller.session()}
          appVersion={controller.appVersion()}
          signOut={controller.signOut}
          refreshAccount={controller.refreshAccount}
        />
      );
  }
}
