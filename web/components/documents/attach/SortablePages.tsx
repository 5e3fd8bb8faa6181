"use client";

// Pages that can be put in another order by dragging their grip, with the
// pointer or from the keyboard (Space or Enter on the grip, arrows, Space or
// Enter again), the way the records table's columns are moved.

import {
  DndContext,
  KeyboardSensor,
  PointerSensor,
  closestCenter,
  useSensor,
  useSensors,
  type DragEndEvent,
} from "@dnd-kit/core";
import { SortableContext, rectSortingStrategy, sortableKeyboardCoordinates, useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { GripVerticalIcon } from "lucide-react";
import type { CSSProperties, ReactNode } from "react";
import { cn } from "@/lib/utils";
import { HOVER_BUTTON } from "./DesktopPageTile";
import type { AttachmentPage } from "./types";

export interface SortablePagesProps {
  pages: readonly AttachmentPage[];
  /** Moves the page with the first key to the place of the second. */
  onMove: (fromKey: string, toKey: string) => void;
  children: ReactNode;
}

export function SortablePages({ pages, onMove, children }: SortablePagesProps) {
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 6 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const onDragEnd = ({ active, over }: DragEndEvent) => {
    if (over && active.id !== over.id) onMove(String(active.id), String(over.id));
  };
  return (
    <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
      <SortableContext items={pages.map((page) => page.key)} strategy={rectSortingStrategy}>
        {children}
      </SortableContext>
    </DndContext>
  );
}

export interface SortablePageProps {
  id: string;
  /** The page's label, for the grip's name. */
  label: string;
  className?: string;
  /** Draws the page around the grip it is handed. */
  children: (grip: ReactNode) => ReactNode;
}

/** One movable page; its grip is handed to the page tile. */
export function SortablePage({ id, label, className, children }: SortablePageProps) {
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging } = useSortable({ id });
  const style: CSSProperties = {
    transform: CSS.Translate.toString(transform),
    transition,
    zIndex: isDragging ? 10 : undefined,
  };
  const grip = (
    <button
      type="button"
      ref={setActivatorNodeRef}
      {...attributes}
      {...listeners}
      aria-label={`Move ${label}`}
      title="Drag to reorder"
      className={cn(HOVER_BUTTON, "cursor-grab")}
    >
      <GripVerticalIcon className="size-3.5" />
    </button>
  );
  return (
    <div ref={setNodeRef} style={style} className={className}>
      {children(grip)}
    </div>
  );
}
