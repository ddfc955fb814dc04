// The player's style sheet, inside its shadow root.

const PLAYER_STYLE = `
:host { display: block; container-type: inline-size; }
.clip { display: grid; gap: 24px; color: #e8eaf0; font-size: 16px; line-height: 1.6; }
.main { min-width: 0; }
.stage {
  position: relative; aspect-ratio: 16 / 9; border: 1px solid #1f2430; border-radius: 16px;
  background: #1a1f2b; overflow: hidden;
  box-shadow: 0 24px 60px rgba(0, 0, 0, 0.5), 0 4px 14px rgba(0, 0, 0, 0.35);
}
.stage > svg { display: block; width: 100%; height: 100%; direction: ltr; unicode-bidi: isolate; }
.stage text { unicode-bidi: plaintext; white-space: pre; }
.play {
  position: absolute; left: 14px; bottom: 14px; width: 42px; height: 42px; padding: 0;
  border: 0; border-radius: 50%; background: rgba(0, 0, 0, 0.55); color: #fff;
  backdrop-filter: blur(8px); -webkit-backdrop-filter: blur(8px);
  display: grid; place-items: center; cursor: pointer; opacity: 0; transition: opacity 0.2s;
}
.play svg { width: 50%; height: 50%; fill: currentColor; }
.stage:hover .play, .play:focus-visible, .clip.paused .play { opacity: 1; }
.line { position: absolute; left: 0; right: 0; bottom: 0; height: 3px; background: rgba(255, 255, 255, 0.12); }
.line > svg, .bar > svg { display: block; width: 100%; height: 100%; }
.caption { margin-top: 18px; }
.caption h2 { margin: 0; font-size: 1.2rem; line-height: 1.3; font-weight: 600; }
.caption .keys { display: inline-block; margin-inline-start: 10px; font-size: 15px; white-space: nowrap; unicode-bidi: isolate; }
.caption .keys .plus { margin: 0 4px; color: #a9b0bf; }
kbd {
  display: inline-block; min-width: 1.6em; padding: 0 0.45em; text-align: center;
  border: 1px solid #2b3140; border-bottom-width: 2px; border-radius: 6px; background: #141823;
  font: inherit; font-size: 0.8em; font-weight: 600; line-height: 1.7; color: #e8eaf0;
}
.caption p { margin: 6px 0 0; color: #a9b0bf; }
.run { white-space: nowrap; unicode-bidi: isolate; }
.chapters {
  list-style: none; margin: 0; padding: 2px; display: flex; gap: 6px;
  overflow-x: auto; overflow-y: hidden; scrollbar-width: none;
}
.chapters::-webkit-scrollbar { display: none; }
.chapters li { flex: none; position: relative; }
.chapters button {
  position: relative; display: flex; align-items: center; gap: 10px; padding: 7px 12px 8px;
  border: 0; border-radius: 10px; background: transparent; color: #a9b0bf; cursor: pointer;
  font: inherit; font-size: 15px; font-weight: 500; line-height: 1.35; white-space: nowrap;
  text-align: start; transition: background 0.15s, color 0.15s;
}
.chapters button:hover { background: #0f121a; color: #e8eaf0; }
.chapters .num {
  flex: none; width: 24px; height: 24px; border-radius: 50%; display: grid; place-items: center;
  background: #1a1f2b; color: #868ea0; font-size: 12px; font-weight: 600;
}
.chapters .current button { background: rgba(122, 162, 255, 0.12); color: #e8eaf0; font-weight: 650; }
.chapters .current .num { background: #2f6feb; color: #fff; }
.bar { position: absolute; left: 12px; right: 12px; bottom: 2px; height: 2px; border-radius: 1px; overflow: hidden; visibility: hidden; }
.chapters .current .bar { visibility: visible; background: rgba(255, 255, 255, 0.08); }
.side { min-width: 0; }
@container (min-width: 880px) {
  .clip.with-chapters { grid-template-columns: minmax(0, 1fr) 270px; }
  .side { position: relative; }
  .chapters {
    position: absolute; inset: 0; flex-direction: column; gap: 2px;
    overflow-x: hidden; overflow-y: auto; scrollbar-width: thin; scrollbar-color: #4b4b4b transparent;
  }
  .chapters button { width: 100%; white-space: normal; }
}
@container (max-width: 560px) {
  .stage { border-radius: 12px; }
  .play { width: 36px; height: 36px; opacity: 1; }
}
@media (prefers-reduced-motion: reduce) {
  *, *::before, *::after { transition: none !important; animation: none !important; scroll-behavior: auto !important; }
}
:focus { outline: none; }
:focus-visible { outline: 2px solid #2f6feb; outline-offset: 2px; }
`;
