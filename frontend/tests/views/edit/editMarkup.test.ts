// The edit dialog as it renders: the download-first road, the controls with their values and the
// end-to-end hooks, the tempo-match line, the saved copy and the error line.
import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, test } from "vitest";
import { buildSound } from "../../../src/api/records";
import { EditDialogView, type EditViewProps } from "../../../src/views/edit/EditDialog";
import { startingChoice } from "../../../src/views/edit/editRules";

const texts = (html: string) =>
  html
    .split(/<[^>]+>/)
    .map((part) => part.replaceAll("&#x27;", "'").replaceAll("&amp;", "&").replaceAll("&quot;", '"').trim())
    .filter((part) => part !== "");
const roles = (html: string) => [...html.matchAll(/data-role="([a-z-]+)"/g)].map((m) => m[1]);
const nothing = () => {};

const sound = buildSound({ id: 42, packId: 1, packName: "Midnight Trap", name: "Dark Keys", format: "wav", type: "loop", bpm: 90, duration: 4.2 })!;

function render(fields: Partial<EditViewProps> = {}) {
  const props: EditViewProps = {
    sound,
    downloaded: true,
    progress: undefined,
    length: 4.2,
    choice: startingChoice(4.2),
    match: { soundBpm: 0, projectBpm: 0 },
    status: { saving: false, saved: null, error: null },
    onChoice: nothing,
    onDownload: nothing,
    onSave: nothing,
    onDrag: nothing,
    onReveal: nothing,
    onClose: nothing,
    ...fields,
  };
  return renderToStaticMarkup(createElement(EditDialogView, props));
}

const note = "The original stays as it is. Edited copies go to the “Edited” folder of your library.";

describe("the edit dialog", () => {
  test("without the file it offers the download first", () => {
    const html = render({ downloaded: false });
    expect(html).toContain('data-dialog="edit"');
    expect(texts(html)).toEqual(["Edit “Dark Keys”", "×", "Download this sound first — edits start from the full-quality original.", "Download", note]);
    expect(roles(html)).toEqual(["dialog", "dialog-close", "edit-download"]);
  });

  test("a render that found the file gone says so once, on the download-first road", () => {
    const text = "Download this sound first — edits start from the full-quality original.";
    const html = render({ downloaded: false, status: { saving: false, saved: null, error: text } });
    expect(texts(html).filter((t) => t === text).length).toBe(1);
    expect(roles(html)).not.toContain("edit-error");
  });

  test.each([
    [-1, "Downloading… 0%"],
    [0.42, "Downloading… 42%"],
  ])("while the download runs (%d) its button waits and counts", (progress, label) => {
    const html = render({ downloaded: false, progress });
    expect(texts(html)).toContain(label);
    expect(html).toMatch(/<button[^>]*disabled=""[^>]*data-role="edit-download"|<button[^>]*data-role="edit-download"[^>]*disabled=""/);
  });

  test("the controls show their values; the tempo line is absent without a tempo to match", () => {
    const html = render({ choice: { ...startingChoice(4.2), start: 0.25, semitones: 3, fadeInMs: 120, fadeOutMs: 2000 } });
    expect(texts(html)).toEqual([
      "Edit “Dark Keys”", "×",
      "Start", "0.250 s", "End", "4.200 s", "Pitch", "+3 st", "Fade in", "120 ms", "Fade out", "2000 ms",
      "Reverse", "Normalise", "Save edited copy", note,
    ]);
    expect(roles(html)).toEqual([
      "dialog", "dialog-close", "edit-start", "edit-end", "edit-pitch", "edit-fade-in", "edit-fade-out", "edit-reverse", "edit-normalize", "edit-save",
    ]);
    const range = (role: string) => html.match(new RegExp(`<input type="range" data-role="${role}" min="([^"]+)" max="([^"]+)" step="([^"]+)" aria-valuetext="[^"]+" value="([^"]+)"`))!.slice(1);
    expect([range("edit-start"), range("edit-end"), range("edit-pitch"), range("edit-fade-in"), range("edit-fade-out")]).toEqual([
      ["0", "4.2", "0.001", "0.25"],
      ["0", "4.2", "0.001", "4.2"],
      ["-12", "12", "1", "3"],
      ["0", "2000", "10", "120"],
      ["0", "4000", "10", "2000"],
    ]);
  });

  test("a loop off the project tempo gets the tempo-match line", () => {
    const html = render({ match: { soundBpm: 90, projectBpm: 123.5 } });
    expect(texts(html)).toContain("Match project tempo (90 → 123.5 BPM)");
    expect(roles(html)).toContain("edit-match-tempo");
  });

  test("a sound too short to cut keeps its start and end still", () => {
    const html = render({ length: 0.015, choice: startingChoice(0.015) });
    expect(html.match(/data-role="edit-(start|end)"[^>]*disabled=""/g)?.length).toBe(2);
  });

  test("saved: the copy's name and path, with the drag and the file", () => {
    const saved = { name: "edit", fileName: "Dark Keys (edit).wav", path: "/lib/Edited/Dark Keys (edit).wav" };
    const html = render({ status: { saving: false, saved, error: null } });
    expect(html).toContain('data-role="edit-result" data-name="edit" data-path="/lib/Edited/Dark Keys (edit).wav"');
    expect(texts(html).slice(-4)).toEqual([note, "✓ Saved “Dark Keys (edit).wav”", "Drag into DAW", "Show file"]);
    expect(roles(html).slice(-3)).toEqual(["edit-result", "edit-drag", "edit-reveal"]);
  });

  test("while saving the button waits; a failure shows in the error line", () => {
    const html = render({ status: { saving: true, saved: null, error: "Something went wrong. Please try again." } });
    expect(html).toMatch(/data-role="edit-save" disabled=""/);
    expect(texts(html).slice(-2)).toEqual([note, "Something went wrong. Please try again."]);
    expect(roles(html).slice(-1)).toEqual(["edit-error"]);
  });
});
