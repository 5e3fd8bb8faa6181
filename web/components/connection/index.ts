export { RealTimeSync } from "./RealTimeSync";
export { useWs, WsProvider, type WsValue } from "./WsProvider";
