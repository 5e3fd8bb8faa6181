export { RealTimeSync } from "./RealTimeSync";
export { useWs, WsProvider } from "./WsProvider";
