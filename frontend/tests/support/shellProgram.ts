// The program's side of the shell's natives, held in memory: the saved sign-in, the window place
// and the page cache, with what the page asked of them.
import type { LocalAccount } from "../../src/types";

export class ShellProgram {
  token: string;
  uiState = "";
  cache = new Map<string, string>();
  // What setToken answers; a thrown answer stands for a failed call.
  setTokenAnswer: boolean | "throw" = true;
  calls: string[] = [];

  constructor(token = "", readonly deviceName = "studio-pc") {
    this.token = token;
  }

  account(): LocalAccount {
    return { deviceId: "dev-1", deviceName: this.deviceName, token: this.token, appVersion: "0.4.0", os: "Linux" };
  }

  async getAccount(): Promise<LocalAccount> {
    this.calls.push("getAccount");
    return this.account();
  }

  async setToken(token: string): Promise<boolean> {
    this.calls.push(`setToken ${JSON.stringify(token)}`);
    if (this.setTokenAnswer === "throw") throw new Error("setToken failed");
    if (this.setTokenAnswer) this.token = token;
    return this.setTokenAnswer;
  }

  async cachePut(key: string, value: string): Promise<boolean> {
    this.calls.push(`cachePut ${key}`);
    this.cache.set(key, value);
    return true;
  }

  async cacheGet(key: string): Promise<string | null> {
    return this.cache.get(key) ?? null;
  }

  async getUiState(): Promise<string> {
    return this.uiState;
  }
}
