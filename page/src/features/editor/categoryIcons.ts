import { Activity, Binary, Box, CirclePlus, Cpu, FileCode, Globe, Image, Layers, SlidersVertical, Terminal, Zap } from 'lucide-react';
import type { LucideIcon } from 'lucide-react';

/** The picture drawn for a category, by the category's `iconName`. */
export const CATEGORY_ICONS: Readonly<Record<string, LucideIcon>> = Object.freeze({
  Box,
  Cpu,
  Layers,
  Globe,
  Sliders: SlidersVertical,
  Image,
  Zap,
  Binary,
  FileCode,
  Activity,
  Terminal,
  PlusCircle: CirclePlus,
});

/** The category's icon; names missing from the table get the vertical sliders. */
export function categoryIcon(iconName: string): LucideIcon {
  const icon = Object.prototype.hasOwnProperty.call(CATEGORY_ICONS, iconName) ? CATEGORY_ICONS[iconName] : undefined;
  return icon ?? SlidersVertical;
}
