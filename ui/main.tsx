import { mountApp } from "./app/App";

mountApp(document.getElementById("root")!);
