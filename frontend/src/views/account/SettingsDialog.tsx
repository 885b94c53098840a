// "Settings": the look, the interface size, the preview's habits, the shortcuts and the credits.
import type { Prefs, Theme } from "../../types";
import Dialog from "../dialogs/Dialog";
import { updateUserData, useServices, useUserData } from "../ViewContext";
import { scaleOfPercent, zoomPercent, zoomSteps } from "./appearance";
import { aboutText, autoDownloadHint, shortcuts, zoomLabel } from "./settingsTexts";
import "./account.css";

export interface SettingsViewProps {
  prefs: Pick<Prefs, "theme" | "scale" | "autoplay" | "autoDownload">;
  appVersion: string;
  onChange(change: Partial<Prefs>): void;
}

export function SettingsView({ prefs, appVersion, onChange }: SettingsViewProps) {
  const theme = (value: Theme, label: string) => (
    <button
      type="button"
      className={prefs.theme === value ? "segment on" : "segment"}
      data-role={`theme-${value}`}
      aria-pressed={prefs.theme === value}
      onClick={() => onChange({ theme: value })}
    >
      {label}
    </button>
  );
  return (
    <div className="settings-dialog">
      <section className="settings-group">
        <div className="setting-row">
          <span className="setting-label">Theme</span>
          <span className="segments" role="group" aria-label="Theme">
            {theme("dark", "Dark")}
            {theme("light", "Light")}
          </span>
        </div>
        <label className="setting-row">
          <span className="setting-label">Interface size</span>
          <select className="setting-select" data-role="zoom" value={zoomPercent(prefs.scale)} onChange={(e) => onChange({ scale: scaleOfPercent(Number(e.target.value)) })}>
            {zoomSteps.map((percent) => (
              <option key={percent} value={percent}>
                {zoomLabel(percent)}
              </option>
            ))}
          </select>
        </label>
        <label className="setting-check">
          <input type="checkbox" data-role="setting-autoplay" checked={prefs.autoplay} onChange={(e) => onChange({ autoplay: e.target.checked })} />
          <span>Play the next sound automatically</span>
        </label>
        <label className="setting-check">
          <input type="checkbox" data-role="setting-auto-download" checked={prefs.autoDownload} onChange={(e) => onChange({ autoDownload: e.target.checked })} />
          <span>
            Download sounds when I preview them
            <span className="setting-hint">{autoDownloadHint}</span>
          </span>
        </label>
      </section>
      <section className="settings-group">
        <h3 className="settings-heading">Shortcuts</h3>
        <table className="shortcuts">
          <tbody>
            {shortcuts.map((shortcut) => (
              <tr key={shortcut.keys} data-role="shortcut">
                <th scope="row">
                  <kbd>{shortcut.keys}</kbd>
                </th>
                <td>{shortcut.does}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </section>
      <p className="settings-about" data-role="about">
        {appVersion !== "" && <span className="settings-version">Velmoranth {appVersion}. </span>}
        {aboutText}
      </p>
    </div>
  );
}

export default function SettingsDialog({ onClose }: { onClose(): void }) {
  const services = useServices();
  const { prefs } = useUserData();
  return (
    <Dialog name="settings" title="Settings" onClose={onClose}>
      <SettingsView
        prefs={prefs}
        appVersion={services.appVersion}
        onChange={(change) => updateUserData(services, (data) => ({ ...data, prefs: { ...data.prefs, ...change } }))}
      />
    </Dialog>
  );
}
