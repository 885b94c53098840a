import type { Announcement } from "../../types";
import { updateUserData, useServices, useUserData, useViewState } from "../ViewContext";
import { isNewerVersion } from "./versions";

// The update banner's id among the dismissed announcements.
export const updateBannerId = -1;

function Banner({ tone, children, onDismiss }: { tone: string; children: React.ReactNode; onDismiss(): void }) {
  return (
    <div className={`banner ${tone}`} role={tone === "error" ? "alert" : "status"}>
      <div className="banner-text">{children}</div>
      <button type="button" className="icon-button" aria-label="Dismiss" title="Dismiss" onClick={onDismiss}>
        ×
      </button>
    </div>
  );
}

export default function Banners() {
  const services = useServices();
  const { me, error } = useViewState();
  const data = useUserData();
  const dismiss = (id: number) => updateUserData(services, (d) => ({ ...d, dismissed: [...d.dismissed, id] }));
  const showUpdate = isNewerVersion(me.app.latest, services.appVersion) && !data.dismissed.includes(updateBannerId);
  const announcements = me.announcements.filter((a: Announcement) => !data.dismissed.includes(a.id));
  const dataError = services.session?.userDataStatus.error() ?? null;
  return (
    <div className="banners">
      {showUpdate && (
        <Banner tone="info" onDismiss={() => dismiss(updateBannerId)}>
          <strong>Velmoranth {me.app.latest} is out.</strong> <span>You have {services.appVersion}.</span>
          {me.app.updateUrl !== "" && (
            <button type="button" className="link-button" onClick={() => services.openUrl(me.app.updateUrl)}>
              Download update
            </button>
          )}
        </Banner>
      )}
      {announcements.map((a) => (
        <Banner key={a.id} tone={a.tone} onDismiss={() => dismiss(a.id)}>
          {a.title !== "" && <strong>{a.title}</strong>} <span>{a.message}</span>
          {a.linkUrl !== "" && (
            <button type="button" className="link-button" onClick={() => services.openUrl(a.linkUrl)}>
              {a.linkLabel !== "" ? a.linkLabel : "Open"}
            </button>
          )}
        </Banner>
      ))}
      {dataError !== null && (
        <Banner tone="error" onDismiss={() => services.session?.userDataStatus.dismissError()}>
          {dataError}
        </Banner>
      )}
      {error !== null && (
        <Banner tone="error" onDismiss={() => services.store.dispatch({ type: "error", message: null })}>
          <span data-role="error-banner">{error}</span>
        </Banner>
      )}
    </div>
  );
}
