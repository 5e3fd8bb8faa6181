// Stands in for the rows of a windowed table that are not drawn above or
// below the view (see useWindowedRows), so the scroll bar stays true.

export function SpacerRow({ height, span }: { height: number; span?: number }) {
  if (height <= 0) return null;
  return (
    <tr aria-hidden="true" style={{ height }}>
      {span !== undefined && <td colSpan={span} className="p-0" />}
    </tr>
  );
}
