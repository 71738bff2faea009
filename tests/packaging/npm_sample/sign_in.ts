// Sign-in through the default browser: a loopback listener catches the redirect.
import {
  cancelSignIn,
  onSignInInvalidUrl,
  onSignInUrl,
  startSignIn,
  type SignInConfig,
} from "@corvanta/kestrin-shell";

export async function signIn(authorize: (redirect: string) => void): Promise<string> {
  const config: SignInConfig = { ports: [17017, 17018], response: "Please return to Kestrin." };
  const port: number = await startSignIn(config);
  return new Promise((resolve, reject) => {
    void onSignInUrl((url: string) => resolve(url));
    void onSignInInvalidUrl((error: string) => reject(new Error(error)));
    authorize(`http://127.0.0.1:${port}/`);
  });
}

export async function signInByRedirect(): Promise<number> {
  const port = await startSignIn({ redirect_uri: "https://app.kestrin.corvanta.health/signed-in" });
  await cancelSignIn(port);
  return startSignIn();
}

export async function wrongUses(): Promise<void> {
  // @ts-expect-error: ports are numbers
  await startSignIn({ ports: ["17017"] });
  // @ts-expect-error: a listener is cancelled by its port
  await cancelSignIn("17017");
}
