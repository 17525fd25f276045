<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>ClipboardWatch</name>
    <message>
        <source>Added from the clipboard: %1</source>
        <translation>Ajouté depuis le presse-papiers&#xa0;: %1</translation>
    </message>
    <message>
        <source>Added: %1</source>
        <translation>Ajouté&#xa0;: %1</translation>
    </message>
    <message>
        <source>%1 addresses added from the clipboard</source>
        <translation>%1 adresses ajoutées depuis le presse-papiers</translation>
    </message>
    <message>
        <source>%1 addresses added</source>
        <translation>%1 adresses ajoutées</translation>
    </message>
</context>
<context>
    <name>FileError</name>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>Impossible de lire %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Impossible d’écrire %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Impossible de créer le fichier «&#xa0;%1&#xa0;». %2</translation>
    </message>
    <message>
        <source>Some lines of %1 are not headers and are left out:
%2</source>
        <translation>Certaines lignes de %1 ne sont pas des en-têtes et sont ignorées&#xa0;:
%2</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>Impossible d’écrire dans %1</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Impossible d’ouvrir le fichier «&#xa0;%1&#xa0;». %2</translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;. %2</source>
        <translation>Impossible de lire le fichier «&#xa0;%1&#xa0;». %2</translation>
    </message>
</context>
<context>
    <name>RunProgress</name>
    <message>
        <source>%1/s</source>
        <translation>%1/s</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>reste %1</translation>
    </message>
</context>
<context>
    <name>RunStatus</name>
    <message>
        <source>Downloading %1...</source>
        <translation>Téléchargement de %1...</translation>
    </message>
    <message>
        <source>Downloading %1... (Redirected)</source>
        <translation>Téléchargement de %1... (redirigé)</translation>
    </message>
    <message>
        <source>Downloading: %1 Error: %2 Downloaded: %3 Total: %4</source>
        <translation>En cours&#xa0;: %1 Erreurs&#xa0;: %2 Téléchargés&#xa0;: %3 Total&#xa0;: %4</translation>
    </message>
    <message>
        <source>Downloading: %1 Error: %2 Downloaded: %3 Unchanged: %4 Total: %5</source>
        <translation>En cours&#xa0;: %1 Erreurs&#xa0;: %2 Téléchargés&#xa0;: %3 Inchangés&#xa0;: %4 Total&#xa0;: %5</translation>
    </message>
    <message>
        <source>%1 downloaded, %2 unchanged, %3 failed</source>
        <translation>téléchargés&#xa0;: %1, inchangés&#xa0;: %2, en échec&#xa0;: %3</translation>
    </message>
    <message>
        <source>%1, %2 cancelled</source>
        <translation>%1, annulés&#xa0;: %2</translation>
    </message>
    <message>
        <source>Stopped: %1 downloaded, %2 unchanged, %3 failed, %4 not fetched</source>
        <translation>Arrêté&#xa0;— téléchargés&#xa0;: %1, inchangés&#xa0;: %2, en échec&#xa0;: %3, non récupérés&#xa0;: %4</translation>
    </message>
    <message>
        <source>Stopped: %1 downloaded, %2 failed, %3 not fetched</source>
        <translation>Arrêté&#xa0;— téléchargés&#xa0;: %1, en échec&#xa0;: %2, non récupérés&#xa0;: %3</translation>
    </message>
    <message>
        <source>%1 sec</source>
        <translation>%1&#xa0;s</translation>
    </message>
</context>
<context>
    <name>SaveCsv</name>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>Fichiers CSV (*.csv)</translation>
    </message>
    <message>
        <source>Confirm Save As</source>
        <translation>Confirmer l’enregistrement</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existe déjà.
Voulez-vous le remplacer&#xa0;?</translation>
    </message>
    <message>
        <source>ERROR</source>
        <translation>ERREUR</translation>
    </message>
</context>
<context>
    <name>StandardError</name>
    <message>
        <source>Unknown error</source>
        <translation>Erreur inconnue</translation>
    </message>
</context>
<context>
    <name>SystemDesktop</name>
    <message>
        <source>Text File (*.txt) (*.txt)</source>
        <translation>Fichier texte (*.txt) (*.txt)</translation>
    </message>
    <message>
        <source>Any File (*.*) (*)</source>
        <translation>Tous les fichiers (*.*) (*)</translation>
    </message>
    <message>
        <source>Encoding:</source>
        <translation>Encodage&#xa0;:</translation>
    </message>
</context>
<context>
    <name>ornivex::grabber::GrabJob</name>
    <message>
        <source>%1 new links added</source>
        <translation>%1 nouveaux liens ajoutés</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::ChangesView</name>
    <message>
        <source>%1 new</source>
        <translation>nouveaux&#xa0;: %1</translation>
    </message>
    <message>
        <source>%1 changed</source>
        <translation>modifiés&#xa0;: %1</translation>
    </message>
    <message>
        <source>%1 downloaded</source>
        <translation>téléchargés&#xa0;: %1</translation>
    </message>
    <message>
        <source>%1 unchanged</source>
        <translation>inchangés&#xa0;: %1</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>en échec&#xa0;: %1</translation>
    </message>
    <message>
        <source>%1 stopped</source>
        <translation>arrêtés&#xa0;: %1</translation>
    </message>
    <message>
        <source>The last run had no lines.</source>
        <translation>La dernière exécution ne comportait aucune ligne.</translation>
    </message>
    <message>
        <source>Changes of the Last Run</source>
        <translation>Modifications de la dernière exécution</translation>
    </message>
    <message>
        <source>Turn on &quot;%1&quot; or &quot;%2&quot; to tell new files from changed ones.</source>
        <translation>Activez «&#xa0;%1&#xa0;» ou «&#xa0;%2&#xa0;» pour distinguer les nouveaux fichiers des fichiers modifiés.</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Modification</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Ligne</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Changes of the last run</source>
        <translation>Modifications de la dernière exécution</translation>
    </message>
    <message>
        <source>Save as CSV...</source>
        <translation>Enregistrer en CSV...</translation>
    </message>
    <message>
        <source>Save Changes</source>
        <translation>Enregistrer les modifications</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::CheckListDialog</name>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Arrêter</translation>
    </message>
    <message>
        <source>Save &amp;CSV...</source>
        <translation>Enregistrer en &amp;CSV...</translation>
    </message>
    <message>
        <source>Check List</source>
        <translation>Vérifier la liste</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Ligne</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Statut</translation>
    </message>
    <message>
        <source>Final address</source>
        <translation>Adresse finale</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Resumable</source>
        <translation>Reprise possible</translation>
    </message>
    <message>
        <source>Server name</source>
        <translation>Nom du serveur</translation>
    </message>
    <message>
        <source>Flags</source>
        <translation>Alertes</translation>
    </message>
    <message>
        <source>Checked lines</source>
        <translation>Lignes vérifiées</translation>
    </message>
    <message>
        <source>Check summary</source>
        <translation>Résumé de la vérification</translation>
    </message>
    <message>
        <source>C&amp;lose</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Stop the check</source>
        <translation>Arrêter la vérification</translation>
    </message>
    <message>
        <source>Save the check as CSV</source>
        <translation>Enregistrer la vérification en CSV</translation>
    </message>
    <message>
        <source>Checking %1 lines...</source>
        <translation>Vérification de %1 lignes...</translation>
    </message>
    <message>
        <source>Checked %1 of %2 lines...</source>
        <translation>%1 lignes sur %2 vérifiées...</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>oui</translation>
    </message>
    <message>
        <source>no</source>
        <translation>non</translation>
    </message>
    <message>
        <source>Line %1, flagged: %2</source>
        <translation>Ligne %1, signalée&#xa0;: %2</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>Arrêt en cours...</translation>
    </message>
    <message>
        <source>Save Check as CSV</source>
        <translation>Enregistrer la vérification en CSV</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::DesktopNotifier</name>
    <message>
        <source>Open Folder</source>
        <translation>Ouvrir le dossier</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::ExpandRangesView</name>
    <message>
        <source>1 line</source>
        <translation>1 ligne</translation>
    </message>
    <message>
        <source>%1 lines</source>
        <translation>%1 lignes</translation>
    </message>
    <message>
        <source>No line of the URL list can be expanded: write a range such as [1-10], [001-120], [a-z] or [0-100:5], or alternatives such as {one,two}.</source>
        <translation>Aucune ligne de la liste d’URL ne peut être développée&#xa0;: écrivez une plage comme [1-10], [001-120], [a-z] ou [0-100:5], ou des variantes comme {un,deux}.</translation>
    </message>
    <message>
        <source>%1 with ranges becomes %2: the URL list goes from %3 to %4.</source>
        <translation>%1 avec des plages devient %2&#xa0;: la liste d’URL passe de %3 à %4.</translation>
    </message>
    <message>
        <source>%1 with ranges become %2: the URL list goes from %3 to %4.</source>
        <translation>%1 avec des plages deviennent %2&#xa0;: la liste d’URL passe de %3 à %4.</translation>
    </message>
    <message>
        <source>Expand Ranges</source>
        <translation>Développer les plages</translation>
    </message>
    <message>
        <source>First Line</source>
        <translation>Première ligne</translation>
    </message>
    <message>
        <source>Last Line</source>
        <translation>Dernière ligne</translation>
    </message>
    <message>
        <source>&amp;First line:</source>
        <translation>&amp;Première ligne&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Last line:</source>
        <translation>&amp;Dernière ligne&#xa0;:</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>... et %1 de plus</translation>
    </message>
    <message>
        <source>Left as they a&amp;re (%1):</source>
        <translation>Laissées telles q&amp;uelles (%1)&#xa0;:</translation>
    </message>
    <message>
        <source>Lines Left as They Are</source>
        <translation>Lignes laissées telles quelles</translation>
    </message>
    <message>
        <source>Lines Left as They Are Horizontal Scroll Bar</source>
        <translation>Lignes laissées telles quelles, barre de défilement horizontale</translation>
    </message>
    <message>
        <source>Lines Left as They Are Vertical Scroll Bar</source>
        <translation>Lignes laissées telles quelles, barre de défilement verticale</translation>
    </message>
    <message>
        <source>&amp;Expand</source>
        <translation>Dé&amp;velopper</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::HistoryDialog</name>
    <message>
        <source>History</source>
        <translation>Historique</translation>
    </message>
    <message>
        <source>&amp;Search:</source>
        <translation>&amp;Rechercher&#xa0;:</translation>
    </message>
    <message>
        <source>Search the history</source>
        <translation>Rechercher dans l’historique</translation>
    </message>
    <message>
        <source>Address, file, folder, date or outcome</source>
        <translation>Adresse, fichier, dossier, date ou résultat</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Dossier</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Résultat</translation>
    </message>
    <message>
        <source>Download history</source>
        <translation>Historique des téléchargements</translation>
    </message>
    <message>
        <source>&amp;Open File</source>
        <translation>&amp;Ouvrir le fichier</translation>
    </message>
    <message>
        <source>Open Containing &amp;Folder</source>
        <translation>Ouvrir le &amp;dossier parent</translation>
    </message>
    <message>
        <source>Co&amp;py Address</source>
        <translation>&amp;Copier l’adresse</translation>
    </message>
    <message>
        <source>Download &amp;Again</source>
        <translation>&amp;Télécharger à nouveau</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>The record of downloads (%1) cannot be read.</source>
        <translation>Le registre des téléchargements (%1) ne peut pas être lu.</translation>
    </message>
    <message>
        <source>%1 lines</source>
        <translation>%1 lignes</translation>
    </message>
    <message>
        <source>%1 of %2 lines</source>
        <translation>%1 lignes sur %2</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::ProxyDialog</name>
    <message>
        <source>Proxy</source>
        <translation>Proxy</translation>
    </message>
    <message>
        <source>&amp;No proxy</source>
        <translation>&amp;Aucun proxy</translation>
    </message>
    <message>
        <source>Use the &amp;system&apos;s proxy settings</source>
        <translation>Utiliser les paramètres de proxy du &amp;système</translation>
    </message>
    <message>
        <source>&amp;Manual proxy:</source>
        <translation>Proxy &amp;manuel&#xa0;:</translation>
    </message>
    <message>
        <source>Proxy Type</source>
        <translation>Type de proxy</translation>
    </message>
    <message>
        <source>Proxy Host</source>
        <translation>Hôte du proxy</translation>
    </message>
    <message>
        <source>Proxy Port</source>
        <translation>Port du proxy</translation>
    </message>
    <message>
        <source>Proxy User</source>
        <translation>Utilisateur du proxy</translation>
    </message>
    <message>
        <source>Proxy Password</source>
        <translation>Mot de passe du proxy</translation>
    </message>
    <message>
        <source>&amp;Keep the password in the desktop&apos;s key ring</source>
        <translation>&amp;Garder le mot de passe dans le trousseau de clés du bureau</translation>
    </message>
    <message>
        <source>&amp;Type:</source>
        <translation>&amp;Type&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Host:</source>
        <translation>&amp;Hôte&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Port:</source>
        <translation>&amp;Port&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;User:</source>
        <translation>&amp;Utilisateur&#xa0;:</translation>
    </message>
    <message>
        <source>Pass&amp;word:</source>
        <translation>Mot de pass&amp;e&#xa0;:</translation>
    </message>
    <message>
        <source>The proxy&apos;s host is not a host name or an address.</source>
        <translation>L’hôte du proxy n’est ni un nom d’hôte ni une adresse.</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::RunView</name>
    <message>
        <source>Transfers</source>
        <translation>Transferts</translation>
    </message>
    <message>
        <source>%1 downloaded, %2 failed</source>
        <translation>téléchargés&#xa0;: %1, en échec&#xa0;: %2</translation>
    </message>
    <message>
        <source>%1 downloaded, %2 unchanged, %3 failed</source>
        <translation>téléchargés&#xa0;: %1, inchangés&#xa0;: %2, en échec&#xa0;: %3</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TAboutBox</name>
    <message>
        <source>About %1</source>
        <translation>À propos de %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Infos</translation>
    </message>
    <message>
        <source>Acknowledgements...</source>
        <translation>Remerciements...</translation>
    </message>
    <message>
        <source>How to uninstall...</source>
        <translation>Comment désinstaller...</translation>
    </message>
    <message>
        <source>License...</source>
        <translation>Licence...</translation>
    </message>
    <message>
        <source>License</source>
        <translation>Licence</translation>
    </message>
    <message>
        <source>File not found!</source>
        <translation>Fichier introuvable&#xa0;!</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TAppForm</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Clear URL List</source>
        <translation>&amp;Vider la liste d’URL</translation>
    </message>
    <message>
        <source>&amp;Load URL List...</source>
        <translation>&amp;Ouvrir une liste d’URL...</translation>
    </message>
    <message>
        <source>&amp;Save URL List...</source>
        <translation>&amp;Enregistrer la liste d’URL...</translation>
    </message>
    <message>
        <source>&amp;Verify with Checksums...</source>
        <translation>Vérifier avec des sommes de &amp;contrôle...</translation>
    </message>
    <message>
        <source>&amp;Retry Failed Lines</source>
        <translation>&amp;Réessayer les lignes en échec</translation>
    </message>
    <message>
        <source>Save Run Re&amp;port...</source>
        <translation>Enregistrer le ra&amp;pport d’exécution...</translation>
    </message>
    <message>
        <source>Show C&amp;hanges...</source>
        <translation>Afficher les &amp;modifications...</translation>
    </message>
    <message>
        <source>H&amp;istory...</source>
        <translation>&amp;Historique...</translation>
    </message>
    <message>
        <source>Chec&amp;k List...</source>
        <translation>Vérifier &amp;la liste...</translation>
    </message>
    <message>
        <source>URL &amp;Grabber...</source>
        <translation>Collecteur d’&amp;URL...</translation>
    </message>
    <message>
        <source>Sche&amp;duler...</source>
        <translation>Pla&amp;nificateur...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>É&amp;dition</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>Co&amp;uper</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copier</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>C&amp;oller</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Tout sélectionner</translation>
    </message>
    <message>
        <source>&amp;Expand Ranges...</source>
        <translation>&amp;Développer les plages...</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>&amp;Display Settings</source>
        <translation>Afficher les &amp;réglages</translation>
    </message>
    <message>
        <source>&amp;Retry Failed Downloads</source>
        <translation>Réessayer les téléchargements en éc&amp;hec</translation>
    </message>
    <message>
        <source>&amp;Keep Connections Open</source>
        <translation>&amp;Garder les connexions ouvertes</translation>
    </message>
    <message>
        <source>&amp;Simultaneous Downloads...</source>
        <translation>Téléchargements &amp;simultanés...</translation>
    </message>
    <message>
        <source>&amp;Connections per Host...</source>
        <translation>&amp;Connexions par hôte...</translation>
    </message>
    <message>
        <source>&amp;Limit Download Speed...</source>
        <translation>&amp;Limiter la vitesse de téléchargement...</translation>
    </message>
    <message>
        <source>Pi&amp;eces per File...</source>
        <translation>Seg&amp;ments par fichier...</translation>
    </message>
    <message>
        <source>Skip &amp;Unchanged Files</source>
        <translation>&amp;Ignorer les fichiers inchangés</translation>
    </message>
    <message>
        <source>Resume &amp;Interrupted Downloads</source>
        <translation>Re&amp;prendre les téléchargements interrompus</translation>
    </message>
    <message>
        <source>Use Server File &amp;Names</source>
        <translation>&amp;Utiliser les noms de fichier du serveur</translation>
    </message>
    <message>
        <source>Keep Non-&amp;ASCII Letters</source>
        <translation>Conserver les lettres &amp;non ASCII</translation>
    </message>
    <message>
        <source>&amp;Proxy...</source>
        <translation>Pro&amp;xy...</translation>
    </message>
    <message>
        <source>C&amp;ookies...</source>
        <translation>Coo&amp;kies...</translation>
    </message>
    <message>
        <source>&amp;Headers...</source>
        <translation>&amp;En-têtes...</translation>
    </message>
    <message>
        <source>Reset to De&amp;faults...</source>
        <translation>Rétablir les valeurs par &amp;défaut...</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;Online Help</source>
        <translation>Aide en &amp;ligne</translation>
    </message>
    <message>
        <source>&amp;Update Notifications</source>
        <translation>Notifications de &amp;mise à jour</translation>
    </message>
    <message>
        <source>Send &amp;Feedback...</source>
        <translation>Envoyer des &amp;commentaires...</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>À &amp;propos...</translation>
    </message>
    <message>
        <source>URL Grabber</source>
        <translation>Collecteur d’URL</translation>
    </message>
    <message>
        <source>Scheduler</source>
        <translation>Planificateur</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Vider la liste</translation>
    </message>
    <message>
        <source>Load List</source>
        <translation>Charger la liste</translation>
    </message>
    <message>
        <source>Save List</source>
        <translation>Enregistrer la liste</translation>
    </message>
    <message>
        <source>URL List</source>
        <translation>Liste d’URL</translation>
    </message>
    <message>
        <source>Error Log</source>
        <translation>Journal des erreurs</translation>
    </message>
    <message>
        <source>Transfers</source>
        <translation>Transferts</translation>
    </message>
    <message>
        <source>User Agent:</source>
        <translation>User-Agent&#xa0;:</translation>
    </message>
    <message>
        <source>Output Filename Format:</source>
        <translation>Format des noms de fichier&#xa0;:</translation>
    </message>
    <message>
        <source>Full URL</source>
        <translation>URL complète</translation>
    </message>
    <message>
        <source>Include Parameters</source>
        <translation>Inclure les paramètres</translation>
    </message>
    <message>
        <source>Save to Folder:</source>
        <translation>Dossier cible&#xa0;:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Parcourir...</translation>
    </message>
    <message>
        <source>Explore</source>
        <translation>Explorer</translation>
    </message>
    <message>
        <source>DOWNLOAD ALL</source>
        <translation>TOUT TÉLÉCHARGER</translation>
    </message>
    <message>
        <source>Multi-Threaded</source>
        <translation>Multithread</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Écraser</translation>
    </message>
    <message>
        <source>Display Errors</source>
        <translation>Afficher les erreurs</translation>
    </message>
    <message>
        <source>Lines of a multi-threaded run downloaded at once:</source>
        <translation>Lignes téléchargées en même temps en mode multithread&#xa0;:</translation>
    </message>
    <message>
        <source>Automatic (%1)</source>
        <translation>Automatique (%1)</translation>
    </message>
    <message>
        <source>Transfers to one server at once (default %1):</source>
        <translation>Transferts simultanés vers un même serveur (par défaut&#xa0;: %1)&#xa0;:</translation>
    </message>
    <message>
        <source>Pieces of one large file fetched at once (1: one connection):</source>
        <translation>Segments d’un gros fichier récupérés en même temps (1&#xa0;: une seule connexion)&#xa0;:</translation>
    </message>
    <message>
        <source>Download speed of the whole run, in KiB/s:</source>
        <translation>Vitesse de téléchargement de l’ensemble, en Kio/s&#xa0;:</translation>
    </message>
    <message>
        <source>No limit</source>
        <translation>Aucune limite</translation>
    </message>
    <message>
        <source>Create Folder</source>
        <translation>Créer le dossier</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.
Do you want to create it?</source>
        <translation>Le dossier %1 n’existe pas.
Voulez-vous le créer&#xa0;?</translation>
    </message>
    <message>
        <source>WARNING</source>
        <translation>AVERTISSEMENT</translation>
    </message>
    <message>
        <source>Cannot write to folder: %1

Please change the location or run the application with administrator privileges!</source>
        <translation>Impossible d’écrire dans le dossier&#xa0;: %1

Veuillez choisir un autre emplacement ou lancer l’application avec les droits d’administrateur&#xa0;!</translation>
    </message>
    <message>
        <source>Verify with Checksums</source>
        <translation>Vérifier avec des sommes de contrôle</translation>
    </message>
    <message>
        <source>Cannot read the checksums file %1: %2

Choose another in File &gt; Verify with Checksums..., or clear it there to download without checking.</source>
        <translation>Impossible de lire le fichier de sommes de contrôle %1&#xa0;: %2

Choisissez-en un autre dans Fichier &gt; Vérifier avec des sommes de contrôle..., ou retirez-le pour télécharger sans vérification.</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>ARRÊTER</translation>
    </message>
    <message>
        <source>STOPPING...</source>
        <translation>ARRÊT EN COURS...</translation>
    </message>
    <message>
        <source>Save Run Report</source>
        <translation>Enregistrer le rapport d’exécution</translation>
    </message>
    <message>
        <source>ERROR</source>
        <translation>ERREUR</translation>
    </message>
    <message>
        <source>Select folder:</source>
        <translation>Choisir un dossier&#xa0;:</translation>
    </message>
    <message>
        <source>Restart Application?</source>
        <translation>Redémarrer l’application&#xa0;?</translation>
    </message>
    <message>
        <source>URL Gra&amp;bber</source>
        <translation>&amp;Collecteur d’URL</translation>
    </message>
    <message>
        <source>&amp;Scheduler</source>
        <translation>&amp;Planificateur</translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <translation>&amp;Vider la liste</translation>
    </message>
    <message>
        <source>Lo&amp;ad List</source>
        <translation>C&amp;harger la liste</translation>
    </message>
    <message>
        <source>Save Lis&amp;t</source>
        <translation>&amp;Enregistrer la liste</translation>
    </message>
    <message>
        <source>Full &amp;URL</source>
        <translation>&amp;URL complète</translation>
    </message>
    <message>
        <source>&amp;Include Parameters</source>
        <translation>Inclure les paramè&amp;tres</translation>
    </message>
    <message>
        <source>Bro&amp;wse...</source>
        <translation>Parcou&amp;rir...</translation>
    </message>
    <message>
        <source>E&amp;xplore</source>
        <translation>E&amp;xplorer</translation>
    </message>
    <message>
        <source>&amp;Multi-Threaded</source>
        <translation>&amp;Multithread</translation>
    </message>
    <message>
        <source>O&amp;verwrite</source>
        <translation>Écra&amp;ser</translation>
    </message>
    <message>
        <source>Dis&amp;play Errors</source>
        <translation>Aff&amp;icher les erreurs</translation>
    </message>
    <message>
        <source>URL &amp;List</source>
        <translation>&amp;Liste d’URL</translation>
    </message>
    <message>
        <source>Error Lo&amp;g</source>
        <translation>&amp;Journal des erreurs</translation>
    </message>
    <message>
        <source>Tra&amp;nsfers</source>
        <translation>Tra&amp;nsferts</translation>
    </message>
    <message>
        <source>Use&amp;r Agent:</source>
        <translation>User-A&amp;gent&#xa0;:</translation>
    </message>
    <message>
        <source>Save to Fol&amp;der:</source>
        <translation>Dossier ci&amp;ble&#xa0;:</translation>
    </message>
    <message>
        <source>Save to Folder</source>
        <translation>Dossier cible</translation>
    </message>
    <message>
        <source>User Agent</source>
        <translation>User-Agent</translation>
    </message>
    <message>
        <source>Lists</source>
        <translation>Listes</translation>
    </message>
    <message>
        <source>Download Progress</source>
        <translation>Progression du téléchargement</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Menu Bar</source>
        <translation>Barre de menus</translation>
    </message>
    <message>
        <source>URL List Horizontal Scroll Bar</source>
        <translation>Barre de défilement horizontale de la liste d’URL</translation>
    </message>
    <message>
        <source>URL List Vertical Scroll Bar</source>
        <translation>Barre de défilement verticale de la liste d’URL</translation>
    </message>
    <message>
        <source>Error Log Horizontal Scroll Bar</source>
        <translation>Barre de défilement horizontale du journal des erreurs</translation>
    </message>
    <message>
        <source>Error Log Vertical Scroll Bar</source>
        <translation>Barre de défilement verticale du journal des erreurs</translation>
    </message>
    <message>
        <source>User Agents</source>
        <translation>User-Agents</translation>
    </message>
    <message>
        <source>Starts downloading every line of the URL list, or stops the run going on (F5)</source>
        <translation>Télécharge chaque ligne de la liste d’URL, ou arrête le téléchargement en cours (F5)</translation>
    </message>
    <message>
        <source>&amp;Tray Icon</source>
        <translation>Icône dans la &amp;zone de notification</translation>
    </message>
    <message>
        <source>&amp;Watch Clipboard</source>
        <translation>Sur&amp;veiller le presse-papiers</translation>
    </message>
    <message>
        <source>Ornivex: password of the proxy %1</source>
        <translation>Ornivex&#xa0;: mot de passe du proxy %1</translation>
    </message>
    <message>
        <source>Proxy Password</source>
        <translation>Mot de passe du proxy</translation>
    </message>
    <message>
        <source>Password for the proxy %1:</source>
        <translation>Mot de passe pour le proxy %1&#xa0;:</translation>
    </message>
    <message>
        <source>IMPORTANT</source>
        <translation>IMPORTANT</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TChecksumsForm</name>
    <message>
        <source>Verify with Checksums</source>
        <translation>Vérifier avec des sommes de contrôle</translation>
    </message>
    <message>
        <source>&amp;Checksums file (as sha256sum, sha512sum, sha1sum or md5sum write it), read at the start of each run.
Each file is checked by its name; one that does not match fails. Empty: no checking.</source>
        <translation>&amp;Fichier de sommes de contrôle (tel que l’écrivent sha256sum, sha512sum, sha1sum ou md5sum), lu au début de chaque exécution.
Chaque fichier est vérifié d’après son nom&#xa0;; celui qui ne correspond pas échoue. Vide&#xa0;: aucune vérification.</translation>
    </message>
    <message>
        <source>Checksums file</source>
        <translation>Fichier de sommes de contrôle</translation>
    </message>
    <message>
        <source>Checksum files (*SUMS *sums *.sha256 *.sha512 *.sha1 *.md5 *.txt);;All files (*)</source>
        <translation>Fichiers de sommes de contrôle (*SUMS *sums *.sha256 *.sha512 *.sha1 *.md5 *.txt);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Cannot read the checksums file %1: %2</source>
        <translation>Impossible de lire le fichier de sommes de contrôle %1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TCookiesForm</name>
    <message>
        <source>Cookies</source>
        <translation>Cookies</translation>
    </message>
    <message>
        <source>&amp;Cookies file (cookies.txt as browsers export it), read at the start of each run.
Its cookies go only to the hosts it names. Empty: no cookies.</source>
        <translation>&amp;Fichier de cookies (cookies.txt tel que l’exportent les navigateurs), lu au début de chaque exécution.
Ses cookies ne vont qu’aux hôtes qu’il nomme. Vide&#xa0;: aucun cookie.</translation>
    </message>
    <message>
        <source>Cookies file</source>
        <translation>Fichier de cookies</translation>
    </message>
    <message>
        <source>Cookie files (*.txt);;All files (*)</source>
        <translation>Fichiers de cookies (*.txt);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>The cookies file %1 does not exist.</source>
        <translation>Le fichier de cookies %1 n’existe pas.</translation>
    </message>
    <message>
        <source>The cookies file %1 is not a file that can be read.</source>
        <translation>Le fichier de cookies %1 n’est pas un fichier lisible.</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TFeedbackForm</name>
    <message>
        <source>%1 feedback</source>
        <translation>Votre avis sur %1</translation>
    </message>
    <message>
        <source>I like it!</source>
        <translation>J’aime&#xa0;!</translation>
    </message>
    <message>
        <source>I dislike it!</source>
        <translation>Je n’aime pas&#xa0;!</translation>
    </message>
    <message>
        <source>We would really appreciate your feedback.</source>
        <translation>Votre avis nous serait très précieux.</translation>
    </message>
    <message>
        <source>What did you like or dislike?</source>
        <translation>Qu’avez-vous aimé ou non&#xa0;?</translation>
    </message>
    <message>
        <source>Include my e-mail:</source>
        <translation>Joindre mon e-mail&#xa0;:</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>Failure</source>
        <translation>Échec</translation>
    </message>
    <message>
        <source>Invalid e-mail address!</source>
        <translation>Adresse e-mail non valide&#xa0;!</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Succès</translation>
    </message>
    <message>
        <source>Your feedback is received.<byte value="xd"/><byte value="xd"/>Thank you!</source>
        <translation>Votre avis a bien été reçu.<byte value="xd"/><byte value="xd"/>Merci&#xa0;!</translation>
    </message>
    <message>
        <source>Something went wrong. Your feedback could not be delivered.<byte value="xd"/><byte value="xd"/>Please try again later.</source>
        <translation>Un problème est survenu. Votre avis n’a pas pu être transmis.<byte value="xd"/><byte value="xd"/>Veuillez réessayer plus tard.</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TFileOptionForm</name>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Parcourir...</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TFormURLGrabber</name>
    <message>
        <source>START</source>
        <translation>DÉMARRER</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>ARRÊTER</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>Arrêt en cours...</translation>
    </message>
    <message>
        <source>URL Grabber</source>
        <translation>Collecteur d’URL</translation>
    </message>
    <message>
        <source>&amp;URL:</source>
        <translation>&amp;URL&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Contains:</source>
        <translation>&amp;Contient&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;All Domain Names</source>
        <translation>&amp;Tous les noms de domaine</translation>
    </message>
    <message>
        <source>&amp;Domain Name</source>
        <translation>Nom de &amp;domaine</translation>
    </message>
    <message>
        <source>&amp;Subdomain Name Only</source>
        <translation>&amp;Sous-domaine uniquement</translation>
    </message>
    <message>
        <source>C&amp;lose</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>Contains</source>
        <translation>Contient</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>Please enter URL!</source>
        <translation>Veuillez saisir une URL&#xa0;!</translation>
    </message>
    <message>
        <source>Loading: %1</source>
        <translation>Chargement&#xa0;: %1</translation>
    </message>
    <message>
        <source>The page is larger than 64 MiB: only its first 64 MiB were scanned</source>
        <translation>La page dépasse 64 Mio&#xa0;: seuls ses 64 premiers Mio ont été analysés</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::THeadersForm</name>
    <message>
        <source>Headers</source>
        <translation>En-têtes</translation>
    </message>
    <message>
        <source>Extra request &amp;headers. Host: example.com, *.example.com (it and every name under it) or * (every host).
A header is sent only to the hosts its row names, never after a redirect to another.</source>
        <translation>&amp;En-têtes de requête supplémentaires. Hôte&#xa0;: example.com, *.example.com (lui et tout nom en dessous) ou * (tout hôte).
Un en-tête ne va qu’aux hôtes que nomme sa ligne, jamais après une redirection vers un autre.</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Hôte</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Valeur</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Ajouter</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <source>Row %1: %2</source>
        <translation>Ligne %1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TNewVer</name>
    <message>
        <source>UPDATE AVAILABLE</source>
        <translation>MISE À JOUR DISPONIBLE</translation>
    </message>
    <message>
        <source>Click to download %1</source>
        <translation>Télécharger %1 maintenant</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TScheduleForm</name>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>ARRÊTER</translation>
    </message>
    <message>
        <source>Scheduler</source>
        <translation>Planificateur</translation>
    </message>
    <message>
        <source>Interval (sec):</source>
        <translation>Intervalle (s)&#xa0;:</translation>
    </message>
    <message>
        <source>Start Now</source>
        <translation>Démarrer maintenant</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TransferActions</name>
    <message>
        <source>Transfer actions</source>
        <translation>Actions sur les transferts</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>&amp;Resume</source>
        <translation>&amp;Reprendre</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>Retry &amp;Now</source>
        <translation>Réessayer &amp;maintenant</translation>
    </message>
    <message>
        <source>Move to &amp;Top</source>
        <translation>Tout en &amp;haut</translation>
    </message>
    <message>
        <source>Move to &amp;Bottom</source>
        <translation>Tout en &amp;bas</translation>
    </message>
    <message>
        <source>&amp;Open File</source>
        <translation>&amp;Ouvrir le fichier</translation>
    </message>
    <message>
        <source>Open Containing &amp;Folder</source>
        <translation>Ouvrir le &amp;dossier parent</translation>
    </message>
    <message>
        <source>Copy &amp;Address</source>
        <translation>&amp;Copier l’adresse</translation>
    </message>
    <message>
        <source>Pause A&amp;ll</source>
        <translation>&amp;Tout mettre en pause</translation>
    </message>
    <message>
        <source>R&amp;esume All</source>
        <translation>Tout r&amp;eprendre</translation>
    </message>
    <message>
        <source>More transfer actions</source>
        <translation>Autres actions sur les transferts</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TransfersModel</name>
    <message>
        <source>queued</source>
        <translation>en file d’attente</translation>
    </message>
    <message>
        <source>waiting for its server</source>
        <translation>attend son serveur</translation>
    </message>
    <message>
        <source>connecting</source>
        <translation>connexion</translation>
    </message>
    <message>
        <source>transferring</source>
        <translation>transfert</translation>
    </message>
    <message>
        <source>paused</source>
        <translation>en pause</translation>
    </message>
    <message>
        <source>waiting to try again</source>
        <translation>attend une nouvelle tentative</translation>
    </message>
    <message>
        <source>done</source>
        <translation>terminé</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>échec</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>arrêté</translation>
    </message>
    <message>
        <source>downloaded</source>
        <translation>téléchargé</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>inchangé</translation>
    </message>
    <message>
        <source>resumed</source>
        <translation>repris</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>annulé</translation>
    </message>
    <message>
        <source>new</source>
        <translation>nouveau</translation>
    </message>
    <message>
        <source>changed</source>
        <translation>modifié</translation>
    </message>
    <message>
        <source>downloaded, verified</source>
        <translation>téléchargé, vérifié</translation>
    </message>
    <message>
        <source>resumed, verified</source>
        <translation>repris, vérifié</translation>
    </message>
    <message>
        <source>, %1 pieces</source>
        <translation>, %1 morceaux</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Received</source>
        <translation>Reçu</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Vitesse</translation>
    </message>
    <message>
        <source>Time Left</source>
        <translation>Temps restant</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Résultat</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TrayIcon</name>
    <message>
        <source>Show</source>
        <translation>Afficher</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
</context>
</TS>
