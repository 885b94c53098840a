// The edit dialog's work with the program: saving the edited copy, then dragging and showing it.
import type { RenderOptions, RenderResult, Sound } from "../../types";
import { copyGoneText, editName, renderErrorText, renderOptionsOf, type EditChoice, type TempoMatch } from "./editRules";

export interface EditDeps {
  renderSound(id: string, options: RenderOptions, name: string): Promise<RenderResult>;
  dragFile(path: string): Promise<boolean>;
  revealFile(path: string): Promise<boolean>;
  // The program has no file for the sound any more: the view forgets it was downloaded.
  notDownloaded(id: string): void;
}

export interface SavedCopy {
  // The name the copy was asked for ("edit", "120 BPM +3 st" …) and the file the program wrote.
  name: string;
  fileName: string;
  path: string;
}

export interface EditStatus {
  saving: boolean;
  saved: SavedCopy | null;
  error: string | null;
}

const logged = (operation: string) => (error: unknown) => console.error(`Velmoranth: ${operation} failed`, error);

export class EditController {
  private status: EditStatus = { saving: false, saved: null, error: null };
  private readonly listeners = new Set<() => void>();
  private open = true;

  constructor(
    private readonly deps: EditDeps,
    private readonly sound: Sound
  ) {}

  readonly subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  };

  readonly snapshot = () => this.status;

  // While the dialog shows; answers arriving after it closed change nothing.
  start(): void {
    this.open = true;
  }

  stop(): void {
    this.open = false;
  }

  private set(change: Partial<EditStatus>): void {
    if (!this.open) return;
    this.status = { ...this.status, ...change };
    for (const listener of this.listeners) listener();
  }

  save(choice: EditChoice, length: number, match: TempoMatch): void {
    if (this.status.saving || !this.open) return;
    const name = editName(choice, length, match);
    const options = renderOptionsOf(choice, length, match);
    this.set({ saving: true, error: null });
    this.deps.renderSound(this.sound.id, options, name).then(
      (result) => {
        if (!this.open) return;
        if (result.ok) {
          this.set({ saving: false, saved: { name, fileName: result.name, path: result.path } });
          return;
        }
        if (result.error === "download_first") this.deps.notDownloaded(this.sound.id);
        this.set({ saving: false, error: renderErrorText(result.error) });
      },
      (error: unknown) => {
        logged("renderSound")(error);
        this.set({ saving: false, error: renderErrorText("error") });
      }
    );
  }

  // The download it asked for arrived: its error no longer holds.
  downloadArrived(): void {
    if (this.status.error !== null) this.set({ error: null });
  }

  // Called on pointer-down: the program's drag must start while the button is held. A drag that
  // did not start says nothing about the file (the button may have been let go already).
  drag(): void {
    const saved = this.status.saved;
    if (saved === null) return;
    this.deps.dragFile(saved.path).then((started) => {
      if (!started) console.warn("Velmoranth: the edited copy's drag did not start");
    }, logged("dragFile"));
  }

  reveal(): void {
    const saved = this.status.saved;
    if (saved === null) return;
    this.deps.revealFile(saved.path).then((shown) => {
      if (!shown) this.gone(saved);
    }, logged("revealFile"));
  }

  private gone(saved: SavedCopy): void {
    if (this.status.saved === saved) this.set({ saved: null, error: copyGoneText });
  }
}
