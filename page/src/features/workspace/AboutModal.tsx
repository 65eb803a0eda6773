import { ExternalLink, Terminal } from 'lucide-react';
import { DialogDismissButton } from '../../ui/DialogButtons';
import { DialogFrame } from '../../ui/DialogFrame';
import { LOGO_URL } from './HeaderBar';
import { useEscapeKey } from '../../ui/useEscapeKey';

/** The maker's web address; it matches the application identifier com.tessaly.orvane. */
export const MAKER_URL = 'https://www.tessaly.com';

export interface AboutModalProps {
  /** Whether the box is shown. */
  isOpen: boolean;
  /** Closes the box (corner X, "Close", Escape). */
  onClose: () => void;
  /** Opens an address with the system's handler; a failure shows nothing. */
  openExternal: (url: string) => void;
}

const ROWS: readonly [string, string][] = [
  ['Frontend:', 'React 19 · TypeScript · Tailwind CSS'],
  ['Core Engine:', 'C++20 native core · Qt 6 WebEngine · llama.cpp'],
  ['Platform:', 'Windows & Linux'],
];

/** The about box. */
export function AboutModal({ isOpen, onClose, openExternal }: AboutModalProps) {
  useEscapeKey(isOpen, onClose);
  if (!isOpen) return null;
  return (
    <DialogFrame
      look="band"
      Icon={Terminal}
      iconSize={16}
      iconBoxClass="border-amber-500/30 bg-amber-500/10 text-amber-400"
      title="About Orvane"
      onClose={onClose}
      closeTestId="about-x"
      boxClass="max-w-md"
      boxStyle={{ backgroundColor: '#0b0e15' }}
      testId="about-modal"
      footer={
        <div className="ml-auto">
          <DialogDismissButton onClick={onClose} testId="about-close">
            Close
          </DialogDismissButton>
        </div>
      }
    >
      <div className="flex flex-col items-center gap-3 px-6 py-6 text-center">
        <img src={LOGO_URL} alt="Tessaly Llama" className="h-16 w-16 rounded-xl" draggable={false} />
        <div className="text-xl font-extrabold text-white">Orvane</div>
        <div className="font-mono text-xs text-slate-400">Version {__ORVANE_VERSION__} (Release Build)</div>
        <p className="text-sm leading-relaxed text-slate-300">
          A comprehensive, native desktop cockpit and options matrix for{' '}
          <code className="rounded bg-white/5 px-1 text-amber-400">llama.cpp</code> and{' '}
          <code className="rounded bg-white/5 px-1 text-amber-400">llama-server</code>.
        </p>
        <div className="mt-1 w-full space-y-1.5 rounded-lg border border-slate-800 bg-[#080a0f] px-4 py-3 text-left text-xs">
          {ROWS.map(([label, value]) => (
            <div key={label} className="flex justify-between gap-4">
              <span className="text-slate-400">{label}</span>
              <span className="text-right text-slate-200">{value}</span>
            </div>
          ))}
        </div>
        <div className="mt-2 w-full border-t border-slate-800 pt-3 text-xs text-slate-400">
          Brought to you by{' '}
          <a
            href={MAKER_URL}
            onClick={(event) => {
              event.preventDefault();
              openExternal(MAKER_URL);
            }}
            className="inline-flex items-center gap-1 font-semibold text-amber-400 hover:underline"
            data-testid="about-maker-link"
          >
            Tessaly
            <ExternalLink size={11} aria-hidden />
          </a>
        </div>
      </div>
    </DialogFrame>
  );
}
