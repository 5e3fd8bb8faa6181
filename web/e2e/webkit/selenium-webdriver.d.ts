// The part of the WebDriver client's interface the WebKitGTK lane uses (the
// package ships no type declarations of its own).

declare module "selenium-webdriver" {
  export interface WebElement {
    click(): Promise<void>;
    sendKeys(...keys: string[]): Promise<void>;
  }

  export interface Actions {
    keyDown(key: string): Actions;
    keyUp(key: string): Actions;
    sendKeys(...keys: string[]): Actions;
    move(options: { origin?: WebElement | "viewport" | "pointer"; x?: number; y?: number; duration?: number }): Actions;
    pause(duration: number): Actions;
    perform(): Promise<void>;
  }

  export interface Window {
    setRect(rect: { x?: number; y?: number; width?: number; height?: number }): Promise<unknown>;
  }

  export interface Options {
    window(): Window;
  }

  export interface WebDriver {
    get(url: string): Promise<void>;
    getCurrentUrl(): Promise<string>;
    executeScript<T = unknown>(script: string, ...args: unknown[]): Promise<T>;
    executeAsyncScript<T = unknown>(script: string, ...args: unknown[]): Promise<T>;
    actions(options?: { async?: boolean }): Actions;
    manage(): Options;
    takeScreenshot(): Promise<string>;
    quit(): Promise<void>;
  }

  export class Builder {
    usingServer(url: string): Builder;
    withCapabilities(capabilities: Record<string, unknown>): Builder;
    build(): Promise<WebDriver> & WebDriver;
  }

  export const Key: Record<
    | "ENTER"
    | "ESCAPE"
    | "TAB"
    | "BACK_SPACE"
    | "DELETE"
    | "ARROW_UP"
    | "ARROW_DOWN"
    | "ARROW_LEFT"
    | "ARROW_RIGHT"
    | "HOME"
    | "END"
    | "PAGE_UP"
    | "PAGE_DOWN"
    | "SPACE"
    | "CONTROL"
    | "SHIFT"
    | "ALT"
    | "META",
    string
  >;
}
