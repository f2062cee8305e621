import { mountApp } from "./shell/App";

mountApp(document.getElementById("root")!);
