import type { AccountRecord } from "../types";
import SignedInView from "../views/SignedInView";
import type { ReadySession } from "./readySessionTypes";

interface Props {
  me: AccountRecord;
  session?: ReadySession | null;
  appVersion?: string;
  signOut(): Promise<void>;
  refreshAccount?: () => Promise<void>;
}

const noRefresh = async () => {};

// The signed-in state of the shell: the browsing view for the account.
export default function ReadyScreen({ me, session = null, appVersion = "", signOut, refreshAccount = noRefresh }: Props) {
  return (
    <main className="shell ready" data-shell="ready">
      <SignedInView me={me} session={session} appVersion={appVersion} signOut={signOut} refreshAccount={refreshAccount} />
    </main>
  );
}
