// A press on a row becomes a drag once the pointer moved 5 px with the primary button down; one drag
// per press, and the click that ends a dragging press is not a click.
export const DRAG_DISTANCE = 5;

export class PressDrag {
  private start: { x: number; y: number } | null = null;
  private dragged = false;

  // Only the primary button (0) starts a press.
  down(x: number, y: number, button: number): void {
    this.start = button === 0 ? { x, y } : null;
    this.dragged = false;
  }

  // True exactly once per press: when the move reaches the distance.
  move(x: number, y: number, buttons: number): boolean {
    if (this.start === null || this.dragged) return false;
    if ((buttons & 1) === 0) {
      this.start = null;
      return false;
    }
    if (Math.hypot(x - this.start.x, y - this.start.y) < DRAG_DISTANCE) return false;
    this.dragged = true;
    return true;
  }

  up(): void {
    this.start = null;
  }

  // Asked by the click that follows the press; answers once.
  takeClickAfterDrag(): boolean {
    const was = this.dragged;
    this.dragged = false;
    return was;
  }
}
