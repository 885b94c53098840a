// "What's new for you": the followed packs that came out or grew lately. Showing the list marks its
// newest entry as seen; the entries unread when the panel opened keep their mark while it is open.
import { useEffect, useState } from "react";
import { repairFilters } from "../../stored/windowPlace";
import type { NotificationEntry } from "../../types";
import { updateUserData, useServices, useUserData, useViewState } from "../ViewContext";
import { ageText, isUnread, notificationText, whatsNewEmptyText, whatsNewTitle, withShownSeen } from "./whatsNew";
import "./social.css";

interface ListProps {
  entries: readonly NotificationEntry[];
  seenAt: number;
  now: number;
  open(packId: number): void;
}

export function WhatsNewList({ entries, seenAt, now, open }: ListProps) {
  return (
    <section className="whats-new" data-role="whats-new" aria-label={whatsNewTitle}>
      <h2 className="panel-title">{whatsNewTitle}</h2>
      {entries.length === 0 ? (
        <p className="muted whats-new-empty">{whatsNewEmptyText}</p>
      ) : (
        <ul className="notification-list">
          {entries.map((entry) => {
            const unread = isUnread(entry, seenAt);
            return (
              <li key={`${entry.pack.id}:${entry.reason}:${entry.at}`}>
                <button type="button" className="notification" data-role="notification" data-pack-id={entry.pack.id} data-unread={unread ? "1" : undefined} onClick={() => open(entry.pack.id)}>
                  <span className="notification-dot" aria-hidden="true" />
                  <span className="notification-name">{entry.pack.name}</span>
                  <span className="notification-line">
                    <span>{notificationText(entry)}</span>
                    <span className="notification-age">{ageText(entry.at, now)}</span>
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}

export default function WhatsNewPanel({ now = Date.now }: { now?: () => number }) {
  const services = useServices();
  const { notifications } = useViewState();
  const data = useUserData();
  // The mark as it was when the panel opened: what was new then still shows as new.
  const [seenAtOpening] = useState(data.seenAt);
  useEffect(() => {
    updateUserData(services, (current) => withShownSeen(current, notifications));
  }, [services, notifications]);
  const open = (packId: number) => services.store.dispatch({ type: "open", entry: { view: { kind: "pack", packId }, filters: repairFilters(undefined) } });
  return <WhatsNewList entries={notifications} seenAt={seenAtOpening} now={now()} open={open} />;
}
