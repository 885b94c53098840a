// A pack list fetched page by page: what to ask for next and how each answer extends the list.
import type { Pack, PacksAnswer, PacksQuery, View } from "../../types";

export const packPageSize = 60;

export interface PackListState {
  packs: Pack[];
  hasMore: boolean;
  loading: boolean;
  error: string | null;
}

export const emptyPackList = (): PackListState => ({ packs: [], hasMore: true, loading: false, error: null });

export type PackListAction =
  | { type: "request" }
  | { type: "answer"; answer: PacksAnswer }
  | { type: "failed"; message: string }
  | { type: "retry" };

// The view's pack list query for the page starting at offset, or null for views without one.
export function packListQuery(view: View, query: string, offset: number): PacksQuery | null {
  const q = query.trim();
  const page = { offset, limit: packPageSize };
  switch (view.kind) {
    case "packs":
      return q === "" ? null : { q, ...page };
    case "section":
      return { q, section: view.id, ...page };
    case "midiPacks":
      return { q, midi: true, ...page };
    default:
      return null;
  }
}

// Whether the grid's end coming into sight fetches another page.
export const wantsMore = (state: PackListState) => state.hasMore && !state.loading && state.error === null;

// A pack already listed (the list moved on the server between pages) is not listed twice.
export function packListReducer(state: PackListState, action: PackListAction): PackListState {
  switch (action.type) {
    case "request":
      return { ...state, loading: true, error: null };
    case "answer": {
      const seen = new Set(state.packs.map((pack) => pack.id));
      const added = action.answer.packs.filter((pack) => !seen.has(pack.id));
      return { packs: [...state.packs, ...added], hasMore: action.answer.hasMore, loading: false, error: null };
    }
    case "failed":
      return { ...state, loading: false, error: action.message };
    case "retry":
      return { ...state, error: null };
  }
}
