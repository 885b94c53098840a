import { currentEntry } from "../../browse/history";
import type { Filters } from "../../types";
import { useServices, useViewState } from "../ViewContext";
import { bpmIgnored, categoryChoices, changedFilters, excludeLimit, keyChoices, packChoices, shownKey, typeChoices, type Choice, type FilterChange } from "./filterChoices";
import "./filters.css";

function Select({ role, label, value, choices, onChange }: { role: string; label: string; value: string; choices: Choice[]; onChange(value: string): void }) {
  return (
    <select className="filter-select" data-role={role} aria-label={label} title={label} value={value} onChange={(e) => onChange(e.target.value)}>
      {choices.map((c) => (
        <option key={c.value} value={c.value}>
          {c.label}
        </option>
      ))}
    </select>
  );
}

function Bpm({ role, label, hint, value, onChange }: { role: string; label: string; hint: string; value: string; onChange(value: string): void }) {
  const ignored = bpmIgnored(value);
  return (
    <input
      className={ignored ? "filter-text bpm ignored" : "filter-text bpm"}
      data-role={role}
      aria-label={label}
      title={ignored ? `${label}: a whole number from 1 to 999` : label}
      aria-invalid={ignored || undefined}
      inputMode="numeric"
      maxLength={6}
      placeholder={hint}
      value={value}
      onChange={(e) => onChange(e.target.value)}
    />
  );
}

// The filters of the list on screen; they belong to the current history entry.
// The pack page leaves out the pack choice, and the category choice while its own tabs choose one.
export default function FilterBar({ showPack, showCategory = true }: { showPack: boolean; showCategory?: boolean }) {
  const { store } = useServices();
  const state = useViewState();
  const filters: Filters = currentEntry(state.history).filters;
  const set = (change: FilterChange) => store.dispatch({ type: "filters", filters: changedFilters(filters, change) });
  const key = shownKey(filters);
  return (
    <div className="filter-bar" role="group" aria-label="Filters">
      <Select role="filter-type" label="Type" value={filters.type} choices={typeChoices} onChange={(value) => set({ field: "type", value })} />
      <Select role="filter-key" label="Key" value={key} choices={keyChoices} onChange={(value) => set({ field: "key", value })} />
      <label className={key === "" ? "filter-check off" : "filter-check"} title="The key, its relative and the keys a fifth up and down">
        <input
          type="checkbox"
          data-role="filter-compatible"
          checked={filters.compatible === "1"}
          disabled={key === ""}
          onChange={(e) => set({ field: "compatible", on: e.target.checked })}
        />
        Compatible
      </label>
      <span className="filter-bpm">
        <span className="filter-label" aria-hidden="true">BPM</span>
        <Bpm role="filter-bpm-min" label="Lowest BPM" hint="min" value={filters.bpmMin} onChange={(value) => set({ field: "bpmMin", value })} />
        <span className="dash" aria-hidden="true">–</span>
        <Bpm role="filter-bpm-max" label="Highest BPM" hint="max" value={filters.bpmMax} onChange={(value) => set({ field: "bpmMax", value })} />
      </span>
      {showCategory && (
        <Select
          role="filter-category"
          label="Category"
          value={filters.category}
          choices={categoryChoices(state.categories, filters.category)}
          onChange={(value) => set({ field: "category", value })}
        />
      )}
      {showPack && (
        <Select
          role="filter-pack"
          label="Pack"
          value={filters.packId.trim()}
          choices={packChoices(state.packChoices, filters.packId)}
          onChange={(value) => set({ field: "packId", value })}
        />
      )}
      <input
        className="filter-text exclude"
        data-role="filter-exclude"
        aria-label="Leave out words"
        title="Leave out sounds with these words"
        maxLength={excludeLimit}
        placeholder="Exclude words"
        value={filters.exclude}
        onChange={(e) => set({ field: "exclude", value: e.target.value })}
      />
      {filters.tag !== "" && (
        <span className="filter-tag" data-role="filter-tag">
          #{filters.tag}
          <button type="button" className="chip-clear" aria-label={`Clear #${filters.tag}`} title="Clear" onClick={() => set({ field: "tag", value: "" })}>
            ×
          </button>
        </span>
      )}
    </div>
  );
}
