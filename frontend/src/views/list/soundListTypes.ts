import type { LocalListKind, Sound } from "../../types";

export interface SoundListProps {
  sounds: readonly Sound[];
  // Which list this is (sorting keeps a pack's, for-you's and recently played's own order while "recent").
  kind: LocalListKind | "sounds";
  loading: boolean;
  hasMore: boolean;
  onNeedMore?(): void;
  emptyText: string;
  error?: string | null;
  onRetry?(): void;
}
