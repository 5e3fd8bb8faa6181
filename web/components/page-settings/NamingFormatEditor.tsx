"use client";

import { ChevronDown, ChevronRight } from "lucide-react";
import { useRef } from "react";
import { Button } from "@/components/ui/button";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuTrigger,
} from "@/components/ui/dropdown-menu";
import { Input } from "@/components/ui/input";
import type { FieldOption } from "@/lib/domainConstants";
import { underscoresToSpaces } from "@/lib/formatUtils";
import { formatNamingPreview, insertAtCaret } from "./pageSettingsRules";

export interface NamingFormatLineProps {
  documentType: string;
  format: string;
  expanded: boolean;
  onToggle: () => void;
  onChange: (format: string) => void;
  fields: readonly FieldOption[];
  /** The remembered caret position of the type's input (0 before it was used). */
  caretOf: (documentType: string) => number;
  rememberCaret: (documentType: string, caret: number) => void;
  previewRecord: Readonly<Record<string, unknown>> | undefined;
  dateFormat: string;
}

/** One document type's naming format: a collapsible line with the input, the field buttons and the preview. */
export function NamingFormatLine(props: NamingFormatLineProps) {
  const { documentType, format, expanded, onToggle, onChange, fields, caretOf, rememberCaret, previewRecord, dateFormat } =
    props;
  const input = useRef<HTMLInputElement>(null);
  const remember = () => {
    rememberCaret(documentType, input.current?.selectionStart ?? format.length);
  };
  const insert = (token: string) => {
    const next = insertAtCaret(format, caretOf(documentType), token);
    rememberCaret(documentType, next.caret);
    onChange(next.text);
  };
  const label = underscoresToSpaces(documentType);
  return (
    <div className="rounded-md border" data-slot="naming-format" data-document-type={documentType}>
      <button
        type="button"
        className="flex w-full items-center justify-between gap-2 px-3 py-2 text-left text-sm"
        aria-expanded={expanded}
        onClick={onToggle}
      >
        <span className="font-medium">{label}</span>
        <span className="flex min-w-0 items-center gap-2 text-xs text-muted-foreground">
          <span className="truncate font-mono">{format}</span>
          {expanded ? <ChevronDown className="size-4" /> : <ChevronRight className="size-4" />}
        </span>
      </button>
      {expanded && (
        <div className="space-y-2 border-t px-3 py-2">
          <Input
            ref={input}
            aria-label={`Naming format for ${label}`}
            className="font-mono"
            placeholder="Type format and click fields to insert them..."
            value={format}
            onChange={(event) => {
              onChange(event.target.value);
              rememberCaret(documentType, event.target.selectionStart ?? event.target.value.length);
            }}
            onClick={remember}
            onKeyUp={remember}
          />
          <div className="text-xs text-muted-foreground">Insert Field at Cursor:</div>
          <div className="flex flex-wrap gap-1">
            {fields.map((option) =>
              option.field === "date" ? (
                <DropdownMenu key={option.field}>
                  <DropdownMenuTrigger asChild>
                    <Button type="button" variant="outline" size="sm">
                      {option.label}
                    </Button>
                  </DropdownMenuTrigger>
                  <DropdownMenuContent>
                    <DropdownMenuLabel>Insert as:</DropdownMenuLabel>
                    <DropdownMenuItem onSelect={() => insert("{date}")}>Date Only</DropdownMenuItem>
                    <DropdownMenuItem onSelect={() => insert("{date:datetime}")}>Date &amp; Time</DropdownMenuItem>
                  </DropdownMenuContent>
                </DropdownMenu>
              ) : (
                <Button
                  key={option.field}
                  type="button"
                  variant="outline"
                  size="sm"
                  onClick={() => insert(`{${option.field}}`)}
                >
                  {option.label}
                </Button>
              ),
            )}
          </div>
          <div className="text-xs">
            <span className="text-muted-foreground">Format Preview</span>
            <div className="mt-1 rounded bg-muted px-2 py-1 font-mono break-all" data-slot="format-preview">
              {formatNamingPreview(format, previewRecord, dateFormat)}
            </div>
          </div>
        </div>
      )}
    </div>
  );
}
