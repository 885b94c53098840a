import { useState, type ChangeEvent, type FormEvent, type ReactNode } from "react";
import {
  authTexts,
  emptyFields,
  fieldsAfterSwitch,
  firstFormError,
  inviteAsTyped,
  limits,
  type AuthFields,
  type AuthMode,
} from "./authRules";

interface AuthFormProps {
  notice: string | null;
  initialMode?: AuthMode;
  submit(mode: AuthMode, fields: AuthFields): Promise<string | null>;
}

// The sign-in screen: one form, two modes. Nothing is sent while a request runs or a rule fails.
export default function AuthForm({ notice, initialMode = "signin", submit }: AuthFormProps) {
  const [mode, setMode] = useState<AuthMode>(initialMode);
  const [fields, setFields] = useState<AuthFields>(emptyFields);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const texts = authTexts[mode];
  const signup = mode === "signup";

  const edit = (key: keyof AuthFields) => (event: ChangeEvent<HTMLInputElement>) => {
    const value = key === "invite" ? inviteAsTyped(event.target.value) : event.target.value;
    setFields((before) => ({ ...before, [key]: value }));
  };

  async function onSubmit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (busy) return;
    const invalid = firstFormError(mode, fields);
    setError(invalid);
    if (invalid !== null) return;
    setBusy(true);
    const failure = await submit(mode, fields);
    setBusy(false);
    setError(failure);
  }

  function switchMode() {
    if (busy) return;
    setMode(signup ? "signin" : "signup");
    setFields(fieldsAfterSwitch);
    setError(null);
  }

  return (
    <div className="auth">
      {notice !== null && (
        <p className="notice" data-role="notice" role="status">
          {notice}
        </p>
      )}
      <form className="card auth-form" data-role="auth-form" data-mode={mode} noValidate onSubmit={onSubmit} aria-busy={busy}>
        <p className="brand">Velmoranth</p>
        <h1>{texts.heading}</h1>
        <p className="lead">{texts.line}</p>
        {signup && (
          <Field id="auth-name" label="Name">
            <input id="auth-name" name="name" type="text" autoComplete="name" maxLength={limits.name} value={fields.name} onChange={edit("name")} />
          </Field>
        )}
        <Field id="auth-email" label="Email">
          <input id="auth-email" name="email" type="email" autoComplete="email" maxLength={limits.email} value={fields.email} onChange={edit("email")} autoFocus />
        </Field>
        <Field id="auth-password" label="Password">
          <input
            id="auth-password"
            name="password"
            type="password"
            autoComplete={signup ? "new-password" : "current-password"}
            maxLength={limits.password}
            value={fields.password}
            onChange={edit("password")}
          />
        </Field>
        {signup && (
          <>
            <Field id="auth-confirm" label="Confirm password">
              <input id="auth-confirm" name="confirm" type="password" autoComplete="new-password" maxLength={limits.password} value={fields.confirm} onChange={edit("confirm")} />
            </Field>
            <Field id="auth-invite" label="Invite code (optional)">
              <input id="auth-invite" name="invite" type="text" autoComplete="off" spellCheck={false} maxLength={limits.invite} value={fields.invite} onChange={edit("invite")} />
            </Field>
          </>
        )}
        {error !== null && (
          <p className="form-error" data-role="form-error" role="alert">
            {error}
          </p>
        )}
        <button className="primary" type="submit" disabled={busy}>
          {busy ? authTexts.busy : texts.submit}
        </button>
        <p className="switch">
          {texts.switchQuestion}{" "}
          <button className="link" type="button" data-role="switch-mode" onClick={switchMode} disabled={busy}>
            {texts.switchAction}
          </button>
        </p>
      </form>
    </div>
  );
}

function Field({ id, label, children }: { id: string; label: string; children: ReactNode }) {
  return (
    <div className="field">
      <label htmlFor={id}>{label}</label>
      {children}
    </div>
  );
}
