import type { ComponentProps } from "react";
import { mergeClassNames } from "@/lib/uiUtils";

export function Card({ className, ...props }: ComponentProps<"div">) {
  return (
    <div
      className={mergeClassNames(
        "flex flex-col gap-6 rounded-xl border bg-card py-6 text-card-foreground shadow-sm",
        className,
      )}
      {...props}
    />
  );
}

export function CardHeader({ className, ...props }: ComponentProps<"div">) {
  return <div className={mergeClassNames("grid auto-rows-min gap-1.5 px-6", className)} {...props} />;
}

export function CardTitle({ className, ...props }: ComponentProps<"div">) {
  return <div className={mergeClassNames("font-semibold leading-none", className)} {...props} />;
}

export function CardDescription({ className, ...props }: ComponentProps<"div">) {
  return <div className={mergeClassNames("text-sm text-muted-foreground", className)} {...props} />;
}

export function CardContent({ className, ...props }: ComponentProps<"div">) {
  return <div className={mergeClassNames("px-6", className)} {...props} />;
}
