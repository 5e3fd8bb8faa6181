"use client";

// Marks the occurrences of the search text in the table body.
//
// The body's text belongs to the component runtime, which later writes to
// the very text nodes it created (or replaces an element's whole content).
// So a highlighted text node is never moved or detached: it stays where it
// is, emptied, and the marked pieces are inserted after it. When the runtime
// writes to it (or removes it), the inserted pieces are dropped before the
// page is painted again and the node is highlighted afresh, so a cell always
// shows exactly its current text.

import { useEffect, useLayoutEffect, useRef, type RefObject } from "react";

export const HIGHLIGHT_ATTRIBUTE = "data-search-highlight";
export const HIGHLIGHT_CLASS = "rounded-[3px] bg-amber-300/70 text-inherit dark:bg-amber-400/40";

const SKIPPED_PARENTS = new Set(["SCRIPT", "STYLE", "NOSCRIPT", "SVG", "MARK"]);

interface Highlighted {
  /** The node's own text, put back when the marks are removed. */
  text: string;
  /** The nodes inserted after it. */
  inserted: Node[];
  /** The runtime wrote to the node or removed it; its text is no longer ours to restore. */
  replaced: boolean;
}

function escapePattern(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

function insideSkipped(node: Node, root: Node): boolean {
  for (let parent = node.parentNode; parent && parent !== root; parent = parent.parentNode) {
    if (
      parent instanceof Element &&
      (SKIPPED_PARENTS.has(parent.tagName.toUpperCase()) || parent.namespaceURI === "http://www.w3.org/2000/svg")
    ) {
      return true;
    }
  }
  return false;
}

class BodyHighlighter {
  private readonly marked = new Map<Text, Highlighted>();
  private readonly observer: MutationObserver;
  private query = "";

  constructor(readonly root: HTMLElement) {
    this.observer = new MutationObserver((records) => {
      if (this.note(records)) this.refresh();
    });
    this.observer.observe(root, { childList: true, characterData: true, subtree: true });
  }

  setQuery(query: string): void {
    this.query = query.trim();
    this.refresh();
  }

  /** Removes every mark and marks the body again for the current search text. */
  refresh(): void {
    this.note(this.observer.takeRecords());
    this.clear();
    if (this.query !== "") this.apply();
    // The changes just made are this highlighter's own.
    this.observer.takeRecords();
  }

  disconnect(): void {
    this.note(this.observer.takeRecords());
    this.clear();
    this.observer.disconnect();
  }

  /** Takes note of the runtime's changes; true when there were any. */
  private note(records: MutationRecord[]): boolean {
    for (const record of records) {
      if (record.type === "characterData") {
        const entry = this.marked.get(record.target as Text);
        if (entry) entry.replaced = true;
      } else {
        record.removedNodes.forEach((node) => {
          const entry = this.marked.get(node as Text);
          if (entry) entry.replaced = true;
        });
      }
    }
    return records.length > 0;
  }

  private clear(): void {
    for (const [node, entry] of this.marked) {
      for (const inserted of entry.inserted) inserted.parentNode?.removeChild(inserted);
      if (!entry.replaced && node.isConnected) node.nodeValue = entry.text;
    }
    this.marked.clear();
  }

  private apply(): void {
    const pattern = new RegExp(escapePattern(this.query), "gi");
    const walker = document.createTreeWalker(this.root, NodeFilter.SHOW_TEXT);
    const targets: Text[] = [];
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const text = node.nodeValue ?? "";
      if (text.trim() === "" || insideSkipped(node, this.root)) continue;
      pattern.lastIndex = 0;
      if (pattern.test(text)) targets.push(node as Text);
    }
    for (const node of targets) this.mark(node, pattern);
  }

  private mark(node: Text, pattern: RegExp): void {
    const text = node.nodeValue ?? "";
    const pieces: Node[] = [];
    let last = 0;
    pattern.lastIndex = 0;
    for (let match = pattern.exec(text); match; match = pattern.exec(text)) {
      if (match[0] === "") break;
      if (match.index > last) pieces.push(document.createTextNode(text.slice(last, match.index)));
      const mark = document.createElement("mark");
      mark.setAttribute(HIGHLIGHT_ATTRIBUTE, "");
      mark.className = HIGHLIGHT_CLASS;
      mark.textContent = match[0];
      pieces.push(mark);
      last = match.index + match[0].length;
    }
    if (pieces.length === 0) return;
    if (last < text.length) pieces.push(document.createTextNode(text.slice(last)));
    const parent = node.parentNode;
    if (!parent) return;
    const next = node.nextSibling;
    for (const piece of pieces) parent.insertBefore(piece, next);
    node.nodeValue = "";
    this.marked.set(node, { text, inserted: pieces, replaced: false });
  }
}

/** Marks the search text's occurrences in the element holding the table body, after every drawing of the table. */
export function useSearchHighlight(body: RefObject<HTMLElement | null>, searchText: string): void {
  const highlighter = useRef<BodyHighlighter | null>(null);

  // After every drawing: marks follow the text as drawn.
  useLayoutEffect(() => {
    const element = body.current;
    if (highlighter.current?.root !== element) {
      highlighter.current?.disconnect();
      highlighter.current = element ? new BodyHighlighter(element) : null;
    }
    highlighter.current?.setQuery(searchText);
  });

  useEffect(
    () => () => {
      highlighter.current?.disconnect();
      highlighter.current = null;
    },
    [],
  );
}
