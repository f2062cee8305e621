// The host as the desktop program offers it: every call goes to the object it placed into the page.
import type { Host, PageBridge } from "./host";
import { unreadableWorkspaceName } from "./host";
import type { CommandReply } from "./commands";
import { exportBackupFile } from "./wrappers";

/** A dialog result that is not a path (cancelled, or anything else) becomes null. */
function dialogResult(value: unknown): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}

export function createDesktopHost(bridge: PageBridge): Host {
  const host: Host = {
    isDesktopHost: () => true,
    invoke: async (cmd, args) => (await bridge.invoke(cmd, args)) as CommandReply<typeof cmd>,
    listen: (event, callback) => bridge.listen(event, (envelope) => callback(envelope.payload as never)),
    async pickFolder(title, startPath) {
      const start = startPath ? { defaultPath: startPath } : {};
      return dialogResult(await bridge.dialog.open({ title, directory: true, multiple: false, ...start }));
    },
    async pickFile(title, filters) {
      return dialogResult(await bridge.dialog.open({ title, directory: false, multiple: false, filters }));
    },
    async pickSavePath(title, defaultPath, filters) {
      return dialogResult(await bridge.dialog.save({ title, defaultPath, filters }));
    },
    async keepUnreadableWorkspace(raw, why) {
      const dir = await host.invoke("get_data_dir", {});
      const path = `${dir.replace(/[\\/]+$/, "")}/${unreadableWorkspaceName(new Date(), why)}`;
      return exportBackupFile(host, path, raw);
    },
    onBeforeClose(flush) {
      if (typeof bridge.onBeforeClose !== "function") return false;
      bridge.onBeforeClose(flush);
      return true;
    },
  };
  return host;
}
