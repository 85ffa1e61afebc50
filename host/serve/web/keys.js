// Keyboard shortcuts (N night and Space pause are the page's own): '.' steps
// one frame, R records, I inspects, F fits, '?' shows them all.
'use strict';

(() => {
  const page = window.panelPage;
  const $ = (id) => document.getElementById(id);

  function help(open) {
    const overlay = $('help-overlay');
    overlay.hidden = !open;
    if (open) $('help-close').focus();
    else $('panel').focus({ preventScroll: true });
  }
  $('help').addEventListener('click', () => help(true));
  $('help-close').addEventListener('click', () => help(false));
  $('help-overlay').addEventListener('click', (e) => { if (e.target === $('help-overlay')) help(false); });

  document.addEventListener('keydown', async (e) => {
    if (e.key === 'Escape' && !$('help-overlay').hidden) { help(false); e.preventDefault(); return; }
    if (e.target.closest('input, select, textarea, button') || e.ctrlKey || e.metaKey || e.altKey) return;
    if (!$('help-overlay').hidden && e.key !== '?') return;
    switch (e.key) {
      case '?':
        help($('help-overlay').hidden);
        break;
      case '.':
        if (!page.paused) { page.toast('Pause first (Space): a step runs one frame while paused.'); break; }
        try { await page.api('POST', '/api/step', { frames: 1 }); } catch (err) { page.toast(err.message); }
        break;
      case 'r': case 'R':
        $('record').click();
        break;
      case 'i': case 'I':
        page.inspector.toggle();
        break;
      case 'f': case 'F':
        $('zoom').value = 'fit';
        $('zoom').dispatchEvent(new Event('change'));
        break;
      default:
        return;
    }
    e.preventDefault();
  });
})();
