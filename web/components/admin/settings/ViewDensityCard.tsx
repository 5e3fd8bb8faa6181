"use client";

import { useState } from "react";
import { toast } from "sonner";
import { Button } from "@/components/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/components/ui/card";
import { Label } from "@/components/ui/label";
import { VIEW_DENSITY_OPTIONS, applyViewDensity, readViewDensity, type ViewDensity } from "@/lib/viewDensity";

/** The display density of this device: applied at once and kept for later visits. */
export function ViewDensityCard() {
  const [density, setDensity] = useState<ViewDensity>(() => (typeof window === "undefined" ? "normal" : readViewDensity()));
  const current = VIEW_DENSITY_OPTIONS.find((option) => option.value === density) ?? VIEW_DENSITY_OPTIONS[1];

  const choose = (value: ViewDensity) => {
    if (value === density) return;
    setDensity(value);
    applyViewDensity(value);
    const label = VIEW_DENSITY_OPTIONS.find((option) => option.value === value)?.label ?? value;
    toast.success(`View set to ${label}`);
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle>View Density</CardTitle>
        <CardDescription>
          Adjust how zoomed the interface appears on this device. Compact fits more rows on screen, Comfortable is larger and
          easier to read.
        </CardDescription>
      </CardHeader>
      <CardContent className="flex flex-col gap-2">
        <Label id="view-density-label">Density</Label>
        <div role="group" aria-labelledby="view-density-label" className="inline-flex w-fit rounded-md border">
          {VIEW_DENSITY_OPTIONS.map((option) => (
            <Button
              key={option.value}
              type="button"
              variant={option.value === density ? "default" : "ghost"}
              className="rounded-none first:rounded-l-md last:rounded-r-md"
              title={option.description}
              aria-pressed={option.value === density}
              onClick={() => choose(option.value)}
            >
              {option.label}
            </Button>
          ))}
        </div>
        <p className="text-xs text-muted-foreground">
          {current.description}. Applies immediately and is remembered on this device only.
        </p>
      </CardContent>
    </Card>
  );
}
