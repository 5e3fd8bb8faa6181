// How the tiles of the desktop panel are laid out and how many pages a tile shows.

/** At most this many cells in a filled tile. */
export const TILE_CELLS = 4;

/** Columns of the tile grid: 3 with more than four document types, else 2. */
export function tileColumns(typeCount: number): 2 | 3 {
  return typeCount > 4 ? 3 : 2;
}

/** "single": one page fills the tile; "pair": side by side; "three": the first spans both rows; "grid": 2 by 2. */
export type TileArrangement = "single" | "pair" | "three" | "grid";

export interface TileCells<T> {
  /** The pages drawn in the tile, in order. */
  shown: T[];
  /** Pages not drawn, counted in the last cell ("+N more"); 0 when all are drawn. */
  more: number;
  arrangement: TileArrangement;
}

const ARRANGEMENTS: readonly TileArrangement[] = ["single", "pair", "three", "grid"];

/** The cells of a filled tile: up to four pages, or three and a "+N more" cell. */
export function tileCells<T>(pages: readonly T[]): TileCells<T> {
  const overflow = pages.length > TILE_CELLS;
  const shown = pages.slice(0, overflow ? TILE_CELLS - 1 : TILE_CELLS);
  const cells = shown.length + (overflow ? 1 : 0);
  return { shown, more: overflow ? pages.length - shown.length : 0, arrangement: ARRANGEMENTS[Math.max(cells, 1) - 1] };
}

/** "1 PAGE", "3 PAGES". */
export function pageCountLabel(count: number, upper = true): string {
  const word = count === 1 ? "page" : "pages";
  return `${count} ${upper ? word.toUpperCase() : word}`;
}
